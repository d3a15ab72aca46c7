#!/usr/bin/env python3
"""Writes the framework's sample scenes under content/scenes.

Each sample scene takes the master connection, the configuration object, the account windows and the
window kit (dialog, loading) from the main scene, so a sample logs in as the game does, and adds its
own windows drawn with the HUD's helpers:
  SampleMaster the master of the samples: the framework's document store and its accounts, chat, rooms,
               spawners, lobbies and matchmaker modules, with a spawner when started with -kelStartSpawner
  SampleChat   the chat window on the master's chat channels, shown once logged in
  SampleSelect the scene selector: the command line, else its four buttons, pick one of
  SampleClient (connect by hand, log in), SampleMasterAndSpawner (start a master, then a spawner),
  SampleSpawner (register a spawner with a running master) and SampleGameRoom
  SampleStarters the three starter panels in one window: connect, start a master, register a spawner
Run it from anywhere; the output is deterministic.
"""
import copy
import json
import os

from generate_hud import BUTTON, PANEL, TITLE, button, image, label, obj, rect, stretch, text_input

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


def field(name, x, y, w, text):
    """A text field with its caption on the left."""
    return [label(name + "Caption", x, y, 150, 36, name, 16, 3), text_input(name, x + 150, y, w - 150, 36, text)]


def connector_panel(x, y):
    return obj("ClientConnector", [rect(x, y, 380, 250), image(TITLE), {"type": "BasicsClientConnector"}],
               [label("ClientConnectorTitle", 16, 8, 348, 32, "Connect to a master", 20, 3)]
               + field("Ip", 16, 50, 348, "127.0.0.1") + field("Port", 16, 94, 348, "5000")
               + [label("StatusText", 16, 140, 348, 32, "", 18, 3, [0.6, 0.85, 0.6]),
                  button("ConnectBtn", 16, 190, 348, 44, "Connect", 20)])


def master_starter_panel(x, y):
    return obj("MasterStarter", [rect(x, y, 380, 250), image(TITLE), {"type": "BasicsKelStarterUi"}],
               [label("MasterStarterTitle", 16, 8, 348, 32, "Start a master", 20, 3)]
               + field("Port", 16, 50, 348, "5000")
               + [button("StartMasterButton", 16, 190, 348, 44, "Start master", 20)])


def spawner_starter_panel(x, y):
    return obj("SpawnerStarter", [rect(x, y, 380, 250), image(TITLE), {"type": "BasicsSpawnerStarterUi"}],
               [label("SpawnerStarterTitle", 16, 8, 348, 32, "Register a spawner", 20, 3)]
               + field("MachineIp", 16, 50, 348, "127.0.0.1") + field("ExecutablePath", 16, 94, 348, "")
               + [button("RegisterSpawnerBtn", 16, 190, 348, 44, "Register spawner", 20)])


def plain_canvas(title, children):
    """The screens' canvas without the account windows (and so without their connection badge)."""
    kit = from_main("KelUi", "ScreensCanvas")
    kit["components"][1]["fields"].pop("ConnectionStatus")
    canvas = from_main("ScreensCanvas")
    canvas["children"] = ([from_main("ScreensBackground", "ScreensCanvas"), label("SampleTitle", 20, 16, 800, 40,
                                                                                  title, 26, 3)]
                          + children + [kit])
    return canvas


def sample_master():
    return master_scene()["objects"][2]


def sample_spawner():
    return master_scene()["objects"][3]


def starters_scene():
    """The three starter panels side by side, with the master host and the spawner they start."""
    panels = [connector_panel(20, 120), master_starter_panel(450, 120), spawner_starter_panel(880, 120)]
    return {"objects": [from_main("GameConfig"), sample_master(), sample_spawner(),
                        plain_canvas("Starter panels", panels)]}


SELECTION = [("ClientScene", "SampleClient", "Client"), ("MasterAndSpawnerScene", "SampleMasterAndSpawner",
                                                         "Master and spawner"),
             ("SpawnerScene", "SampleSpawner", "Spawner"), ("GameScene", "SampleGameRoom", "Game server")]


def select_scene():
    fields = {reference: scene for reference, scene, _ in SELECTION}
    buttons = [button(reference + "Button", 440, 160 + 90 * i, 400, 64, caption, 24)
               for i, (reference, _, caption) in enumerate(SELECTION)]
    selector = obj("SceneSelector", [stretch(), {"type": "DemoSelectScene", "fields": fields}], buttons)
    return {"objects": [from_main("GameConfig"), plain_canvas("Choose a sample scene", [selector])]}


def start_button(name, x, y, caption):
    return button(name, x, y, 400, 64, caption, 24)


def master_and_spawner_scene():
    script = obj("SceneScript", [stretch(), {"type": "DemoMasterSpawnerScene"}],
                 [start_button("StartMasterBtn", 440, 200, "Start master"),
                  start_button("StartSpawnerBtn", 440, 290, "Start spawner")])
    return {"objects": [from_main("GameConfig"), from_main("ConnectionToMaster"), sample_master(), sample_spawner(),
                        plain_canvas("Master and spawner", [script])]}


def spawner_scene():
    script = obj("SceneScript", [stretch(), {"type": "DemoSpawnerScene"}],
                 [start_button("StartSpawnerButton", 440, 200, "Start spawner")])
    return {"objects": [from_main("GameConfig"), from_main("ConnectionToMaster"), sample_spawner(),
                        plain_canvas("Spawner", [script, connector_panel(20, 320)])]}


def client_main_scene():
    """Connect by hand, log in; the logged-in line shows once logged in."""
    logged_in = label("LoggedInText", 20, 660, 600, 40, "Logged in", 22, 3, [0.6, 0.85, 0.6])
    logged_in["active"] = False
    script = obj("SceneScript", [{"type": "DemoMainScene", "fields": {"EnableObjectsOnLogIn": ["LoggedInText"]}}])
    canvas = screens_canvas("Sample client", [connector_panel(20, 120), logged_in], [])
    return {"objects": [from_main("GameConfig"), script, canvas]}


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
    write("SampleSelect", select_scene())
    write("SampleStarters", starters_scene())
    write("SampleMasterAndSpawner", master_and_spawner_scene())
    write("SampleSpawner", spawner_scene())
    write("SampleClient", client_main_scene())
    write("SampleChat", client_scene("Chat window sample", [chat_window()], ["ChatUi"]))
