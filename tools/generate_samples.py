#!/usr/bin/env python3
"""Writes the framework's sample scenes under content/scenes.

Each sample scene takes the master connection, the configuration object, the account windows and the
window kit (dialog, loading) from the main scene, so a sample logs in as the game does, and adds its
own windows drawn with the HUD's helpers:
  SampleMaster the master of the samples: the framework's document store and its accounts, chat, rooms,
               spawners, lobbies (with the sample lobby factories) and matchmaker modules, with a spawner when started with -kelStartSpawner
  SampleChat   the chat window on the master's chat channels, shown once logged in
  SampleSelect the scene selector: the command line, else its four buttons, pick one of
  SampleClient (connect by hand, log in), SampleMasterAndSpawner (start a master, then a spawner),
  SampleSpawner (register a spawner with a running master) and SampleGameRoom
  SampleStarters the three starter panels in one window: connect, start a master, register a spawner
  SampleGames  the games list with the create-game form and its progress window, once logged in
  SampleGameRoom the game server a create-game request or a lobby's start spawns (its room reports
               "kel.roomId"), and the client's side of it (the room connector takes the access there;
               "In the game room" shows once the room has admitted the player)
  SampleLobbies the games list whose create button opens the create-lobby window, and the lobby window
               with its teams, ready flags, chat and property controls; a started lobby's members
               are taken into its game room
Run it from anywhere; the output is deterministic.
"""
import copy
import json
import os

from generate_hud import BUTTON, PANEL, TITLE, button, image, label, obj, rect, stretch, text_input, write_png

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


GAME_SCENES = ["SampleGameRoom", "SampleCoinGameRoom"]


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
        obj("LobbiesModule", [{"type": "LobbiesModule", "fields": {"LogLevel": "Info"}}, {"type": "DemoFactoriesSetup"}]),
        module("MatchmakerModule"),
        module("ProfilesModule"),
        module("DemoPlayerProfiles"),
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


MAPS = [("Forest", "SampleGameRoom", "SampleMapForest", (70, 140, 80)),
        ("Desert", "SampleGameRoom", "SampleMapDesert", (200, 170, 100)),
        ("Coin game", "SampleCoinGameRoom", "SampleMapCoins", (80, 150, 210))]


def map_previews():
    """A small striped picture per map: its colour, lighter towards the top."""
    for _, _, sprite, base in MAPS:
        def pixel(x, y, base=base):
            shade = 0.7 + 0.3 * (1 - y / 63) + (0.08 if (x // 8 + y // 8) % 2 else 0)
            return tuple(min(255, int(c * shade)) for c in base) + (255,)
        write_png(os.path.join(CONTENT, "sprites", sprite + ".png"), 64, pixel)


def dropdown(name, x, y, w, h, options):
    return obj(name, [rect(x, y, w, h), image([0.04, 0.05, 0.08]),
                      {"type": "Dropdown", "fields": {"options": options, "fontSize": 18}}])


def games_row():
    row = [0.18, 0.21, 0.3]  # the row's button paints its image: the same colour, darker pressed
    return obj("GamesListUiItem", [rect(0, 0, 768, 40), image(row),
                                   {"type": "Button", "fields": {"normalColor": row, "highlightedColor": row,
                                                                 "pressedColor": [0.15, 0.18, 0.26]}},
                                   {"type": "GamesListUiItem"}],
               [label("Name", 12, 0, 360, 40, "", 18, 3), label("Online", 380, 0, 120, 40, "", 18),
                label("MapName", 510, 0, 200, 40, "", 18), obj("LockImage", [rect(730, 10, 20, 20),
                                                                            image([0.9, 0.75, 0.3], False)])])


def games_list_window():
    header = [label("GamesHeaderName", 28, 50, 360, 30, "Name", 16, 3, [0.7, 0.75, 0.85]),
              label("GamesHeaderOnline", 396, 50, 120, 30, "Players", 16, 4, [0.7, 0.75, 0.85]),
              label("GamesHeaderMap", 526, 50, 200, 30, "Map", 16, 4, [0.7, 0.75, 0.85])]
    rows = obj("LayoutGroup", [rect(16, 84, 768, 360), {"type": "LayoutGroup", "fields": {"axis": 1, "spacing": 4}}],
               [games_row()])
    buttons = [button("RefreshButton", 16, 460, 180, 44, "Refresh", 20),
               button("CreateGameButton", 212, 460, 180, 44, "Create game", 20),
               button("GameJoinButton", 408, 460, 180, 44, "Join", 20),
               button("CloseButton", 604, 460, 180, 44, "Close", 20)]
    return obj("GamesListUi", [rect(240, 90, 800, 520), image(TITLE),
                               {"type": "GamesListUi", "fields": {"CreateRoomWindow": "CreateGameUi"}}],
               [label("GamesTitle", 16, 8, 600, 36, "Games", 22, 3)] + header + [rows] + buttons, active=False)


def create_game_window():
    fields = {"MapNames": [m[0] for m in MAPS], "MapScenes": [m[1] for m in MAPS],
              "MapSprites": ["sprites/" + m[2] + ".png" for m in MAPS], "ProgressUi": "CreateGameProgressUi"}
    # Above the list's button row, which it would otherwise cover in part.
    return obj("CreateGameUi", [rect(340, 110, 600, 420), image([0.12, 0.14, 0.2]),
                                {"type": "CreateGameUi", "fields": fields}],
               [label("CreateGameTitle", 16, 8, 560, 36, "Create a game", 22, 3),
                label("RoomNameCaption", 16, 60, 180, 40, "Name", 18, 3), text_input("RoomName", 200, 60, 380, 40),
                label("MaxPlayersCaption", 16, 116, 180, 40, "Max players", 18, 3),
                dropdown("MaxPlayers", 200, 116, 120, 40, [str(n) for n in range(2, 11)]),
                label("MapCaption", 16, 172, 180, 40, "Map", 18, 3), dropdown("Map", 200, 172, 200, 40, []),
                obj("MapImage", [rect(420, 172, 160, 160), {"type": "Image", "fields": {"raycastTarget": False}}]),
                button("CreateButton", 16, 356, 270, 48, "Create", 20),
                button("CloseButton", 314, 356, 270, 48, "Close", 20)], active=False)


def progress_window():
    return obj("CreateGameProgressUi", [rect(440, 250, 400, 220), image([0.12, 0.14, 0.2]),
                                        {"type": "CreateGameProgressUi"}],
               [obj("RotatingImage", [rect(176, 24, 48, 48), image([0.45, 0.6, 0.9], False)]),
                label("StatusText", 16, 90, 368, 40, "", 18),
                button("AbortButton", 100, 150, 200, 48, "Abort", 20)], active=False)


def games_scene():
    windows = [games_list_window(), create_game_window(), progress_window()]
    connector = obj("RoomConnector", [{"type": "VantricRoomConnector",
                                       "fields": {"AllowedScenes": GAME_SCENES, "DisconnectedScene": "SampleGames"}}])
    scene = client_scene("Games list sample", windows, ["GamesListUi"])
    scene["objects"] += [connector, obj("GameClient", [{"type": "GameClientPort"}])]
    return scene


def game_room_scene():
    """The spawned game server's room and the client's connector and game port, in one scene."""
    room = obj("Room", [{"type": "GameServerPort"}, {"type": "VantricServerStarter"},
                        {"type": "VantricGameRoom", "fields": {"Name": "Sample room", "MaxPlayers": 10, "LogLevel": "Debug"}},
                        {"type": "VantricGameTerminator"}])
    connector = obj("RoomConnector", [{"type": "VantricRoomConnector",
                                       "fields": {"AllowedScenes": ["SampleGames"], "DisconnectedScene": "SampleGames"}}])
    in_room = label("RoomText", 20, 80, 800, 40, "In the game room", 22, 3)
    in_room["active"] = False  # shown once the room has admitted the player
    admission = obj("Admission", [{"type": "GameRoomAdmission", "fields": {"EnableObjectsOnAdmission": ["RoomText"]}}])
    canvas = plain_canvas("Sample game room", [in_room])
    return {"objects": [from_main("ConnectionToMaster"), room, obj("GameClient", [{"type": "GameClientPort"}]),
                        connector, admission, canvas]}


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


LOBBY_TYPES = ["1 vs 1", "Deathmatch", "2 vs 2 vs 4", "3 vs 3 auto"]


def create_lobby_window():
    fields = {"FactoryKeys": LOBBY_TYPES, "FactoryTitles": LOBBY_TYPES, "MapScenes": [m[1] for m in MAPS],
              "MapTitles": [m[0] for m in MAPS], "LobbyUi": "LobbyUi"}
    return obj("LobbyCreateUi", [rect(340, 130, 600, 380), image([0.12, 0.14, 0.2]),
                                 {"type": "LobbyCreateUi", "fields": fields}],
               [label("CreateLobbyTitle", 16, 8, 560, 36, "Create a lobby", 22, 3),
                label("NameCaption", 16, 60, 180, 40, "Name", 18, 3), text_input("Name", 200, 60, 380, 40),
                label("TypeCaption", 16, 116, 180, 40, "Type", 18, 3), dropdown("TypeDropdown", 200, 116, 300, 40, []),
                label("MapCaption", 16, 172, 180, 40, "Map", 18, 3), dropdown("MapDropdown", 200, 172, 300, 40, []),
                button("CreateButton", 16, 310, 270, 48, "Create", 20),
                button("CloseButton", 314, 310, 270, 48, "Close", 20)], active=False)


def lobby_member_row():
    """A member row: the name, and the ready flag on its coloured background."""
    return obj("UserTemplate", [rect(0, 0, 300, 34), {"type": "LobbyUserUi"}],
               [label("Username", 8, 0, 190, 34, "", 16, 3),
                obj("ReadyBackground", [rect(200, 4, 96, 26), image([0.4, 0.4, 0.4], False)],
                    [obj("ReadyText", [stretch(), {"type": "Label", "fields": {"text": "", "fontSize": 13}}])])])


def lobby_team_block():
    """A team block: the header with the team's title, its members, its join button."""
    header = obj("Header", [rect(0, 0, 316, 36), image(TITLE, False)],
                 [label("TeamName", 10, 0, 300, 36, "", 17, 3, bold=True)])
    members = obj("UsersLayoutGroup", [rect(8, 44, 300, 160), {"type": "LayoutGroup",
                                                              "fields": {"axis": 1, "spacing": 4}}])
    return obj("TeamTemplate", [rect(0, 0, 316, 252), image([0.16, 0.19, 0.27]), {"type": "LobbyTeamUi"}],
               [header, members, button("JoinButton", 216, 214, 92, 30, "Join", 16)])


def lobby_chat():
    row = obj("MessageTemplate", [rect(0, 0, 476, 22),
                                  {"type": "Label", "fields": {"text": "", "fontSize": 15, "alignment": 3,
                                                               "wrap": False}}], active=False)
    messages = obj("MessagesList", [rect(4, 4, 476, 144), {"type": "LayoutGroup", "fields": {"axis": 1, "spacing": 2}}],
                   [row])
    return obj("Chat", [rect(500, 344, 484, 196), image(PANEL + [0.85], raycast=False),
                        {"type": "LobbyChatUi", "fields": {"MaxMessages": 6}}],
               [messages, text_input("InputField", 0, 156, 484, 40)])


def lobby_properties():
    control = obj("PropTemplate", [rect(0, 0, 468, 44), {"type": "LobbyPropController"}],
                  [label("Label", 0, 0, 200, 44, "", 17, 3), dropdown("Dropdown", 210, 4, 200, 36, [])])
    group = obj("PropertiesGroup", [rect(0, 0, 468, 180), {"type": "LayoutGroup", "fields": {"axis": 1, "spacing": 6}}],
                [control])
    return obj("Props", [rect(16, 344, 468, 180), {"type": "LobbyPropControllersUi"}], [group])


def lobby_window():
    """LobbyUi: name, type, status and count at the top, the team blocks side by side, the
    property controls and the chat below them, the buttons at the bottom."""
    tick = obj("ReadyButtonTick", [rect(150, 12, 20, 20), image([0.35, 0.62, 0.16], False)])
    ready = button("ReadyButton", 16, 550, 180, 44, "Ready", 20)
    ready["children"].append(tick)
    teams = obj("TeamsLayoutGroup", [rect(16, 84, 968, 252), {"type": "LayoutGroup", "fields": {"axis": 0,
                                                                                             "spacing": 8}}])
    templates = obj("Templates", [rect(0, 0, 0, 0)], [lobby_team_block(), lobby_member_row()])
    return obj("LobbyUi", [rect(140, 60, 1000, 610), image(TITLE), {"type": "LobbyUi"}],
               [label("LobbyName", 16, 8, 600, 36, "", 22, 3, bold=True),
                label("LobbyType", 640, 8, 344, 36, "", 18, 5, [0.7, 0.75, 0.85]),
                label("GameStatus", 16, 48, 600, 28, "", 16, 3, [0.6, 0.85, 0.6]),
                label("PlayerCount", 640, 48, 344, 28, "", 16, 5),
                teams, lobby_properties(), lobby_chat(), ready,
                button("StartButton", 212, 550, 180, 44, "Start game", 20),
                button("PlayButton", 408, 550, 180, 44, "Play", 20),
                button("LeaveButton", 804, 550, 180, 44, "Leave", 20), templates], active=False)


def lobbies_scene():
    games = games_list_window()
    games["components"][2]["fields"]["CreateRoomWindow"] = "LobbyCreateUi"
    create = next(c for c in games["children"] if c["name"] == "CreateGameButton")
    create["children"][0]["components"][1]["fields"]["text"] = "Create lobby"
    windows = [games, create_lobby_window(), lobby_window()]
    connector = obj("RoomConnector", [{"type": "VantricRoomConnector",
                                       "fields": {"AllowedScenes": GAME_SCENES, "DisconnectedScene": "SampleLobbies"}}])
    scene = client_scene("Lobbies sample", windows, ["GamesListUi"])
    canvas = scene["objects"][2]
    kit = next(c for c in canvas["children"] if c["name"] == "KelUi")
    kit["components"][1]["fields"]["LobbyUi"] = "LobbyUi"
    scene["objects"] += [connector, obj("GameClient", [{"type": "GameClientPort"}])]
    return scene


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
    map_previews()
    write("SampleGames", games_scene())
    write("SampleGameRoom", game_room_scene())
    write("SampleChat", client_scene("Chat window sample", [chat_window()], ["ChatUi"]))
    write("SampleLobbies", lobbies_scene())
