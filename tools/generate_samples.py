#!/usr/bin/env python3
"""Writes the framework's sample scenes under content/scenes.

Each sample scene takes the master connection, the configuration object, the account windows and the
window kit (dialog, loading) from the main scene, so a sample logs in as the game does, and adds its
own windows drawn with the HUD's helpers:
  SampleMaster the master of the samples: the framework's document store and its accounts, chat, rooms,
               spawners, lobbies and matchmaker modules, with a spawner when started with -kelStartSpawner
  SampleChat   the chat window on the master's chat channels, shown once logged in
Run it from anywhere; the output is deterministic.
"""
import copy
import json
import os

from generate_hud import BUTTON, PANEL, button, image, label, obj, stretch, text_input

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SCENES = os.path.join(CONTENT, "scenes")


def main_scene():
    with open(os.path.join(SCENES, "MainDemo.json"), encoding="utf-8") as f:
        return json.load(f)


MAIN = main_scene()


def from_main(name, parent=None):
    """A copy of the main scene's object NAME (a root object, or a child of the root PARENT)."""
    objects = MAIN["objects"]
    if parent:
        objects = next(o for o in objects if o["name"] == parent)["children"]
    return copy.deepcopy(next(o for o in objects if o["name"] == name))


def anchored(anchor, pivot, x, y, w, h):
    """A rectangle at one anchor point of its parent (0..1 from the top-left, y down)."""
    return {"type": "RectTransform", "fields": {"anchorMin": anchor, "anchorMax": anchor, "pivot": pivot,
                                                 "anchoredPosition": [x, y], "sizeDelta": [w, h]}}


def account_windows(enable_on_login):
    """The main scene's account windows; the objects named are shown on log-in."""
    auth = from_main("AuthUi", "ScreensCanvas")
    controller = next(c for c in auth["components"] if c["type"] == "AuthUiController")
    controller["fields"] = {"EnableObjectsOnLogIn": enable_on_login}
    return auth


def screens_canvas(title, windows, enable_on_login):
    """The screens' canvas: background, title, the account windows, the sample's windows, the kit."""
    canvas = from_main("ScreensCanvas")
    canvas["children"] = [from_main("ScreensBackground", "ScreensCanvas"),
                          label("SampleTitle", 20, 16, 800, 40, title, 26, 3),
                          account_windows(enable_on_login)] + windows + [from_main("KelUi", "ScreensCanvas")]
    return canvas


def client_scene(title, windows, enable_on_login):
    return {"objects": [from_main("GameConfig"), from_main("ConnectionToMaster"),
                        screens_canvas(title, windows, enable_on_login)]}


def module(name, fields=None):
    component = {"type": name}
    if fields:
        component["fields"] = fields
    return obj(name, [component])


GAME_SCENES = ["SampleGameRoom"]


def master_scene():
    """The samples' master: the main scene's host on the document store, the framework's modules."""
    master = from_main("MasterServer")
    master["components"] = [c for c in master["components"] if c["type"] == "MasterServerBehaviour"]
    master["components"].append({"type": "FileDbFactory"})
    master["children"] = [
        module("AuthModule", {"EnableGuestLogin": True, "GuestPrefix": "Guest-", "GetPeerDataPermissionsLevel": 1}),
        module("ChatModule"),
        module("RoomsModule", {"RegisterRoomPermissionLevel": 1}),
        module("SpawnersModule", {"CreateSpawnerPermissionLevel": 1, "EnableClientSpawnRequests": True,
                                  "AllowedScenes": GAME_SCENES}),
        module("LobbiesModule"),
        module("MatchmakerModule"),
    ]
    spawner = from_main("Spawner")
    spawner["components"][0]["fields"]["AllowedScenes"] = GAME_SCENES
    return {"objects": [from_main("GameConfig"), from_main("ConnectionToMaster"), master, spawner]}


def chat_window():
    """ChatUi at the bottom left: the lines over a see-through background, the input row below them,
    the size, background and visibility buttons above."""
    row = obj("MessageRow", [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                                                   "pivot": [0, 0], "anchoredPosition": [0, 0],
                                                                   "sizeDelta": [628, 20]}},
                             {"type": "Label", "fields": {"text": "", "fontSize": 16, "alignment": 3,
                                                          "wrap": False}}], active=False)
    messages_list = obj("MessagesList", [anchored([0, 1], [0, 1], 0, 0, 628, 0),
                                         {"type": "LayoutGroup", "fields": {"axis": 1, "spacing": 2}}], [row])
    messages = obj("Messages", [stretch(6), {"type": "RectMask"}], [messages_list])
    bg = obj("MessagesBg", [stretch(), image(PANEL + [0.85], raycast=False)])
    controls = obj("ChatControls", [anchored([1, 0], [1, 1], 0, -6, 200, 34)],
                   [button("SizeIncreaseButton", 0, 0, 60, 34, "+", 22),
                    button("SizeDecreaseButton", 66, 0, 60, 34, "-", 22),
                    button("ToggleBgButton", 132, 0, 68, 34, "BG", 18)])
    toggle = obj("ToggleChatButton", [anchored([0, 0], [0, 1], 0, -6, 120, 34), image(BUTTON),
                                      {"type": "Button", "fields": {"normalColor": BUTTON}}],
                 [obj("ToggleChatCaption", [stretch(), {"type": "Label", "fields": {"text": "Chat", "fontSize": 18}}])])
    input_row = obj("InputRow", [anchored([0, 1], [0, 0], 0, 8, 640, 40)],
                    [text_input("InputField", 0, 0, 520, 40),
                     button("SendButton", 530, 0, 110, 40, "Send", 18)])
    return obj("ChatUi", [anchored([0, 1], [0, 1], 20, -70, 640, 250),
                          {"type": "ChatUi", "fields": {"MaxMessages": 20, "AutoJoinChannels": ["Global"]}}],
               [bg, messages, controls, toggle, input_row], active=False)


def write(name, scene):
    with open(os.path.join(SCENES, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("SampleMaster", master_scene())
    write("SampleChat", client_scene("Chat window sample", [chat_window()], ["ChatUi"]))
