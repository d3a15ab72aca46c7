#!/usr/bin/env python3
"""Writes the world demo's scenes under content/scenes.

  SampleWorldDemoMaster    the master: the document store, the accounts, rooms and spawners modules,
                           the world demo's module and a spawner; run it with -kelStartSpawner and
                           -spawnZones so that it starts the two zone servers
  SampleWorldDemo          the client's main scene: the account windows, and once logged in the
                           enter button, which asks the master for an access to the world
  SampleWorldDemoLoading   fetches the pending zone access and hands it to the room connector;
                           without one it goes back to SampleWorldDemo
  WorldDemo-ZoneMain, WorldDemo-ZoneSecondary
                           one zone server each (its room names the zone), and the client's side:
                           the game client and the room connector, whose lost connection leads to
                           the loading scene (the way a teleport ends on the client)
Run it from anywhere; the output is deterministic.
"""
from generate_hud import label, obj, button
import generate_samples
from generate_samples import from_main, module, screens_canvas, write

MASTER, CLIENT, LOADING = "SampleWorldDemoMaster", "SampleWorldDemo", "SampleWorldDemoLoading"
ZONES = [("WorldDemo-ZoneMain", "Main", [0.16, 0.3, 0.2]), ("WorldDemo-ZoneSecondary", "Secondary", [0.3, 0.22, 0.16])]
ZONE_SCENES = [scene for scene, _, _ in ZONES]


def master_scene():
    """The samples' master with the modules the world demo needs, its spawner allowed the zones."""
    scene = generate_samples.master_scene()
    master, spawner = scene["objects"][2], scene["objects"][3]
    master["children"] = [
        module("AuthModule", {"EnableGuestLogin": True, "GuestPrefix": "Guest-", "GetPeerDataPermissionsLevel": 1}),
        module("RoomsModule", {"RegisterRoomPermissionLevel": 1}),
        module("SpawnersModule", {"CreateSpawnerPermissionLevel": 1, "AllowedScenes": ZONE_SCENES}),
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
                                  "fields": {"AllowedScenes": ZONE_SCENES, "ConnectionFailedScene": CLIENT,
                                             "DisconnectedScene": disconnected}}])


def loading_scene():
    script = obj("SceneScript", [{"type": "WorldDemoLoadingScene", "fields": {"FailureScene": CLIENT}}])
    canvas = screens_canvas("World demo", [label("LoadingText", 20, 80, 800, 40, "Entering the zone...", 22, 3)], [])
    return {"objects": [from_main("ConnectionToMaster"), script, connector(CLIENT), canvas]}


def zone_scene(zone, colour):
    room = obj("Zone", [{"type": "GameServerPort"}, {"type": "VantricServerStarter"},
                        {"type": "WorldDemoZoneRoom", "fields": {"ZoneId": zone, "Name": zone, "MaxPlayers": 10}}])
    canvas = from_main("ScreensCanvas")
    background = from_main("ScreensBackground", "ScreensCanvas")
    background["components"][1]["fields"]["color"] = colour
    canvas["children"] = [background, label("ZoneTitle", 20, 16, 800, 40, "Zone: " + zone, 26, 3)]
    return {"objects": [from_main("ConnectionToMaster"), room, obj("GameClient", [{"type": "GameClientPort"}]),
                        connector(LOADING), canvas]}


if __name__ == "__main__":
    write(MASTER, master_scene())
    write(CLIENT, client_main_scene())
    write(LOADING, loading_scene())
    for scene, zone, colour in ZONES:
        write(scene, zone_scene(zone, colour))
