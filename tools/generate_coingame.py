#!/usr/bin/env python3
"""Writes the coin game sample's content: the sprite sheet Textures/tut_game (the weapon
"carrot" and the facing arrow "arrow"), the object templates of the player (MiniPlayer),
the coin (MiniCoin) and the name label (MiniNameLabel), and the sample scenes
SampleCoinGame (a self-contained game server and client of the plain network manager),
SampleCoinGameRoom (a game-server room with NetworkManagerSample) and
SampleCoinGameMaster (a master with the profiles module and DemoPlayerProfiles).
Run it from anywhere; the output is deterministic.
"""
import json
import os

from generate_content import write_png
from generate_hud import button, image, label, obj, rect, stretch

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SPRITE = 32


def carrot(x, y):
    """An orange carrot pointing down with green leaves on top."""
    if y < 9:
        if (x in (12, 13, 16, 17, 20, 21) and y >= 2) or (14 <= x <= 18 and y >= 6):
            return (60, 170, 60, 255)
        return None
    half = max(1, (31 - y) * 7 // 22)
    if abs(x - 16) <= half:
        shade = 230 if (x + y) % 7 else 190
        return (shade, 120, 30, 255)
    return None


def arrow(x, y):
    """A white arrow pointing up (towards the top of the image)."""
    if y < 14:
        return (255, 255, 255, 255) if abs(x - 16) <= y else None
    return (255, 255, 255, 255) if abs(x - 16) <= 4 and y <= 29 else None


def sheet():
    names = [("carrot", carrot), ("arrow", arrow)]
    width = SPRITE * len(names)
    pixels = []
    for y in range(SPRITE):
        row = []
        for i in range(width):
            found = names[i // SPRITE][1](i % SPRITE, y)
            row.append(found or (0, 0, 0, 0))
        pixels.append(row)
    folder = os.path.join(CONTENT, "Textures")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "tut_game.png"), width, SPRITE, pixels)
    atlas = {"image": "Textures/tut_game.png", "pixelsPerUnit": 32,
             "grid": {"width": SPRITE, "height": SPRITE, "names": [n for n, _ in names]}}
    write_json(os.path.join(folder, "tut_game.json"), atlas)


def mesh(shape, size, colour, extra=None):
    fields = {"mesh": shape, "size": size, "color": colour}
    fields.update(extra or {})
    return {"type": "MeshRenderer", "fields": fields}


def placed(o, position=None, rotation=None):
    if position:
        o["position"] = position
    if rotation:
        o["rotation"] = rotation
    return o


def player_template():
    parts = [
        placed(obj("Body", [mesh("Cylinder", [1, 2, 1], [0.85, 0.85, 0.85])])),
        placed(obj("Direction", [mesh("Quad", [1, 1, 0], [1, 1, 1],
                                      {"sprite": "Textures/tut_game#arrow", "doubleSided": True, "lit": False})]),
               [0, -0.95, 1.1], [90, 0, 0]),
        placed(obj("Weapon", [mesh("Quad", [0.8, 0.8, 0], [1, 1, 1], {"doubleSided": True, "lit": False})]),
               [0.8, 0.1, 0.2]),
        placed(obj("FlagPole", [mesh("Box", [0.06, 1.2, 0.06], [0.4, 0.3, 0.2])],
                   [placed(obj("FlagCloth", [mesh("Box", [0.6, 0.4, 0.05], [1, 1, 1])]), [0.33, 0.35, 0])]),
               [-0.45, 1.4, 0]),
        placed(obj("NameAnchor", []), [0, 1.3, 0]),
    ]
    player = obj("MiniPlayer", [
        {"type": "NetworkIdentity", "fields": {"assetId": "MiniPlayer"}},
        {"type": "CharacterMover3D", "fields": {"radius": 0.5, "height": 2}},
        {"type": "MiniPlayerController", "fields": {
            "CurrentPlayerColor": [0.25, 0.75, 0.3], "Direction": "Direction", "Shape": "Body", "Weapon": "Weapon",
            "Flag": "FlagCloth", "NameTemplate": "MiniNameLabel", "NameTransform": "NameAnchor"}},
        {"type": "MiniNetworkTransform"},
    ], parts)
    return player


def coin_template():
    return obj("MiniCoin", [
        {"type": "NetworkIdentity", "fields": {"assetId": "MiniCoin"}},
        {"type": "SphereCollider3D", "fields": {"isTrigger": True, "radius": 0.6}},
        {"type": "MiniCoin", "fields": {"Shape": "CoinShape"}},
        {"type": "MiniNetworkTransform"},
    ], [placed(obj("CoinShape", [mesh("Cylinder", [0.9, 0.15, 0.9], [1, 0.82, 0.1])]), None, [90, 0, 0])])


def name_label_template():
    o = label("MiniNameLabel", 0, 0, 200, 26, ".", 18)
    o["components"][0]["fields"]["pivot"] = [0.5, 1]
    o["components"][1]["fields"]["outline"] = 1
    return o


# The one start position, facing +z: with auto-walk on the player walks a circle of radius
# 3.5 / (81° in radians) ≈ 2.48 to its right, through (2.48, -1.52) after a quarter turn,
# where the first coin lies.
START = [0, 1.05, -4]
COINS = [("Coin1", [2.48, 1, -1.52]), ("Coin2", [-4, 1, 2]), ("Coin3", [3, 1, 4]), ("Coin4", [-2, 1, -6])]


def world():
    """The camera, the ground, the start position and the coins."""
    camera = placed(obj("Main Camera", [{"type": "Camera", "fields": {
        "orthographic": False, "fieldOfView": 60, "background": [0.45, 0.65, 0.9]}}]), [0, 13, -15], [40, 0, 0])
    camera["tag"] = "MainCamera"
    # Under everything else: one large quad would sort by its middle's depth.
    ground = obj("Ground", [{"type": "PlaneCollider3D"},
                            mesh("Plane", [20, 0, 20], [0.35, 0.6, 0.3], {"sortingOrder": -1})])
    edges = [placed(obj("Edge" + n, [mesh("Box", size, [0.45, 0.35, 0.25])]), at)
             for n, size, at in [("North", [20.4, 0.4, 0.2], [0, 0.2, 10.1]), ("South", [20.4, 0.4, 0.2], [0, 0.2, -10.1]),
                                 ("East", [0.2, 0.4, 20], [10.1, 0.2, 0]), ("West", [0.2, 0.4, 20], [-10.1, 0.2, 0])]]
    start = placed(obj("Start", [{"type": "NetworkStartPosition"}]), START)
    coins = [placed({"name": name, "template": "MiniCoin"}, at) for name, at in COINS]
    return [camera, ground] + edges + [start] + coins


def coin_canvas():
    """The counter and the auto-walk button over the world."""
    # A button tints an image of its own: this one has none (its caption takes the
    # pointer), so the background behind it is what auto-walk paints.
    press = button("AutoWalkButton", 0, 0, 170, 56, "Auto walk", 20)
    press["components"] = [stretch(), press["components"][2]]
    press["children"][0]["components"][1]["fields"]["raycastTarget"] = True
    walk = obj("AutoWalkBg", [rect(1080, 630, 170, 56), image([0.22, 0.3, 0.45])], [press])
    ui = obj("CoinCanvas", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortingOrder": 10}},
                            {"type": "MiniGameUi", "fields": {"Coins": "CoinsText", "AutoWalkBg": "AutoWalkBg",
                                                              "AutoWalkButton": "AutoWalkButton"}}],
             [label("SampleTitle", 20, 16, 600, 40, "Coin game sample", 26, 3),
              label("CoinsCaption", 20, 640, 90, 40, "Coins", 22, 3),
              label("CoinsText", 110, 640, 120, 40, "0", 22, 3), walk])
    return ui


def coin_game_scene():
    """The plain network manager: a headless process serves, a window plays."""
    manager = obj("NetworkManager", [{"type": "MiniNetworkManager"}])
    return {"objects": world() + [manager, obj("GameClient", [{"type": "GameClientPort"}]), coin_canvas()]}


def coin_room_scene():
    """A game server of the framework's rooms (spawned by a spawner) and its clients."""
    room = obj("Room", [{"type": "GameServerPort"}, {"type": "VantricServerStarter"},
                        {"type": "VantricGameRoom", "fields": {"Name": "Coin game", "MaxPlayers": 10}},
                        {"type": "VantricGameTerminator"}])
    manager = obj("NetworkManager", [{"type": "NetworkManagerSample", "fields": {"GameRoom": "Room"}}])
    connector = obj("RoomConnector", [{"type": "VantricRoomConnector",
                                       "fields": {"AllowedScenes": ["SampleGames"], "DisconnectedScene": "SampleGames"}}])
    master = obj("ConnectionToMaster", [{"type": "ConnectionToMaster", "fields": {
        "ConnectOnStart": True, "ReadMasterServerAddressFromCmd": True}}])
    return {"objects": [master] + world() +
            [room, manager, obj("GameClient", [{"type": "GameClientPort"}]), connector, coin_canvas()]}


def write_json(path, data):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=2)
        f.write("\n")


def main():
    sheet()
    templates = os.path.join(CONTENT, "templates", "objects")
    write_json(os.path.join(templates, "MiniPlayer.json"), player_template())
    write_json(os.path.join(templates, "MiniCoin.json"), coin_template())
    write_json(os.path.join(templates, "MiniNameLabel.json"), name_label_template())
    scenes = os.path.join(CONTENT, "scenes")
    write_json(os.path.join(scenes, "SampleCoinGame.json"), coin_game_scene())
    write_json(os.path.join(scenes, "SampleCoinGameRoom.json"), coin_room_scene())


if __name__ == "__main__":
    main()
