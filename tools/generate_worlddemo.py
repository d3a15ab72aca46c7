#!/usr/bin/env python3
"""Writes the world demo's scenes under content/scenes.

  SampleWorldDemoMaster    the master: the document store, the accounts, rooms, spawners and
                           profiles modules (the coin game's demo profiles: a zone player's coins),
                           the world demo's module and a spawner; run it with -kelStartSpawner and
                           -spawnZones so that it starts the two zone servers
  SampleWorldDemo          the client's main scene: the account windows, and once logged in the
                           enter button, which asks the master for an access to the world
  SampleWorldDemoLoading   fetches the pending zone access and hands it to the room connector;
                           without one it goes back to SampleWorldDemo
  WorldDemo-ZoneMain, WorldDemo-ZoneSecondary
                           one zone server each (its room names the zone; the coin game's network
                           manager makes the players) with a ground and a portal to the other zone, and the client's side: the game
                           client and the room connector, whose lost connection leads to the
                           loading scene (the way a teleport ends on the client)
and the portals' label template WorldDemoPortalLabel.
Run it from anywhere; the output is deterministic.
"""
import os

import generate_coingame
import generate_samples
from generate_coingame import mesh, placed
from generate_hud import button, label, obj
from generate_samples import from_main, module, screens_canvas, write

MASTER, CLIENT, LOADING = "SampleWorldDemoMaster", "SampleWorldDemo", "SampleWorldDemoLoading"
# Each zone: its scene, name, ground colour, start position, and its portal: where it stands,
# its title, the zone it leads to and the position there. A player enters a zone at its start
# (or where the portal that sent it says), facing +z, with the portal 7 units straight ahead
# of the start; a player from Main arrives 3 units right of Secondary's start.
ZONES = [
    ("WorldDemo-ZoneMain", "Main", [0.35, 0.6, 0.3], [0, 1.05, -4],
     ([0, 1, 3], "To the secondary zone", "Secondary", [3, 1.05, -4])),
    ("WorldDemo-ZoneSecondary", "Secondary", [0.65, 0.55, 0.35], [0, 1.05, -4],
     ([0, 1, 3], "Back to the main zone", "Main", [0, 1.05, -4])),
]
ZONE_SCENES = [z[0] for z in ZONES]


def master_scene():
    """The samples' master with the modules the world demo needs, its spawner allowed the zones."""
    scene = generate_samples.master_scene()
    master, spawner = scene["objects"][2], scene["objects"][3]
    master["children"] = [
        module("AuthModule", {"EnableGuestLogin": True, "GuestPrefix": "Guest-", "GetPeerDataPermissionsLevel": 1}),
        module("RoomsModule", {"RegisterRoomPermissionLevel": 1}),
        module("SpawnersModule", {"CreateSpawnerPermissionLevel": 1, "AllowedScenes": ZONE_SCENES}),
        module("ProfilesModule"),
        module("DemoPlayerProfiles"),
        module("WorldDemoModule", {"ZonesToSpawn": ZONE_SCENES}),
    ]
    spawner["components"][0]["fields"]["AllowedScenes"] = ZONE_SCENES
    return scene


def client_main_scene():
    enter = button("EnterWorldButton", 440, 600, 400, 64, "Enter the world", 24)
    enter["active"] = False
    script = obj("SceneScript", [{"type": "WorldDemoMainScene",
                                  "fields": {"LoadingScene": LOADING, "EnterWorldButton": "EnterWorldButton"}}])
    canvas = screens_canvas("World demo", [enter], ["EnterWorldButton"])
    return {"objects": [from_main("GameConfig"), from_main("ConnectionToMaster"), script, canvas]}


def connector(disconnected):
    return obj("RoomConnector", [{"type": "VantricRoomConnector",
                                  "fields": {"AllowedScenes": ZONE_SCENES + [CLIENT, LOADING],
                                             "ConnectionFailedScene": CLIENT,
                                             "DisconnectedScene": disconnected}}])


def loading_scene():
    script = obj("SceneScript", [{"type": "WorldDemoLoadingScene", "fields": {"FailureScene": CLIENT}}])
    canvas = screens_canvas("World demo", [label("LoadingText", 20, 80, 800, 40, "Entering the zone...", 22, 3)], [])
    return {"objects": [from_main("ConnectionToMaster"), script, connector(CLIENT), canvas]}


def portal_label_template():
    o = label("WorldDemoPortalLabel", 0, 0, 320, 30, "Teleport", 20)
    o["components"][0]["fields"]["pivot"] = [0.5, 1]
    o["components"][1]["fields"]["outline"] = 1
    o["components"][1]["fields"]["color"] = [0.75, 0.9, 1]
    return o


def zone_world(ground, start, portal):
    """A camera behind and above the start, the ground in the zone's colour, the start and the portal."""
    camera = placed(obj("Main Camera", [{"type": "Camera", "fields": {
        "orthographic": False, "fieldOfView": 60, "background": [0.5, 0.7, 0.9]}}]),
        [start[0], 9, start[2] - 9], [35, 0, 0])
    camera["tag"] = "MainCamera"
    world = [camera, obj("Ground", [{"type": "PlaneCollider3D"}, mesh("Plane", [24, 0, 24], ground)])]
    at, title, target, arrival = portal
    gate = placed(obj("Portal", [{"type": "BoxCollider3D", "fields": {"isTrigger": True, "size": [3, 2, 1]}},
                                 mesh("Box", [3, 2, 0.3], [0.3, 0.55, 0.95]),
                                 {"type": "ZonePortal", "fields": {"Title": title, "ZoneId": target,
                                                                   "NewPosition": arrival,
                                                                   "PortalNameTemplate": "WorldDemoPortalLabel"}}]), at)
    return world + [placed(obj("Start", [{"type": "NetworkStartPosition"}]), start), gate]


def zone_scene(zone, ground, start, portal):
    room = obj("Zone", [{"type": "GameServerPort"}, {"type": "VantricServerStarter"},
                        {"type": "WorldDemoZoneRoom", "fields": {"ZoneId": zone, "Name": zone, "MaxPlayers": 10}}])
    canvas = obj("ZoneCanvas", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortingOrder": 10}}],
                 [label("ZoneTitle", 20, 16, 800, 40, "Zone: " + zone, 26, 3)])
    manager = obj("NetworkManager", [{"type": "NetworkManagerSample", "fields": {"GameRoom": "Zone"}}])
    return {"objects": [from_main("ConnectionToMaster")] + zone_world(ground, start, portal) +
            [room, manager, obj("GameClient", [{"type": "GameClientPort"}]), connector(LOADING), canvas]}


if __name__ == "__main__":
    write(MASTER, master_scene())
    write(CLIENT, client_main_scene())
    write(LOADING, loading_scene())
    generate_coingame.write_json(os.path.join(generate_coingame.CONTENT, "templates", "objects",
                                              "WorldDemoPortalLabel.json"), portal_label_template())
    for scene, zone, ground, start, portal in ZONES:
        write(scene, zone_scene(zone, ground, start, portal))
