#!/usr/bin/env python3
"""Writes the single-server scene content/scenes/SingleServer.json.

The single-server path plays the village without master, rooms or other map servers: one
process serves the game port and logs its clients in itself (NetworkManagerMMO), and the
same scene in a window is its client, with the login screen (UILogin) and the template
character screens. The scene takes the village's world (map, camera, NPCs, start position,
HUD and chat window) from Village.json, leaving out what talks to a master (its connection,
the map room with its server starter and room connector, the portal to the field), and the
character screens' layouts and the popup from the main scene.
Run it from anywhere; the output is deterministic.
"""
import copy
import json
import os

from generate_hud import BUTTON, PANEL, TITLE, button, image, label, obj, rect, stretch, text_input

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SCENES = os.path.join(CONTENT, "scenes")

MASTER_PARTS = {"ConnectionToMaster", "GameMapRoom", "RoomConnector", "Field Portal"}


def load(name):
    with open(os.path.join(SCENES, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


VILLAGE = load("Village")
MAIN = load("MainDemo")


def screens_part(name, parent=None):
    canvas = next(o for o in MAIN["objects"] if o["name"] == "ScreensCanvas")
    objects = canvas["children"]
    if parent:
        objects = next(o for o in objects if o["name"] == parent)["children"]
    return copy.deepcopy(next(o for o in objects if o["name"] == name))


def template_screen(name, component, dropped):
    """A character screen of the main scene as the template screen: the object stays active
    (it rebuilds itself each frame) and its panel starts hidden."""
    screen = screens_part(name)
    screen.pop("active", None)
    part = next(c for c in screen["components"] if c["type"].endswith("_AddOn"))
    part["type"] = component
    for field in dropped:
        part["fields"].pop(field, None)
    screen["children"][0]["active"] = False
    return screen


def dropdown(name, x, y, w, h):
    return obj(name, [rect(x, y, w, h), image([0.04, 0.05, 0.08]),
                      {"type": "Dropdown", "fields": {"fontSize": 16, "color": [1, 1, 1]}}])


def login_screen():
    box_w, box_h = 400, 500
    password = text_input("PasswordInput", 24, 170, 352, 40)
    password["components"][-1]["fields"]["password"] = True
    box = obj("LoginBox", [rect((1280 - box_w) // 2, 110, box_w, box_h), image(PANEL)], [
        obj("LoginTitleBar", [rect(0, 0, box_w, 56), image(TITLE)],
            [label("LoginTitle", 0, 0, box_w, 56, "단일 서버 로그인", 26)]),
        label("AccountCaption", 24, 70, 352, 24, "계정", 16, 3),
        text_input("AccountInput", 24, 96, 352, 40),
        label("PasswordCaption", 24, 144, 352, 24, "비밀번호", 16, 3),
        password,
        label("ServerCaption", 24, 218, 352, 24, "서버", 16, 3),
        dropdown("ServerDropdown", 24, 244, 352, 40),
        button("LoginButton", 24, 300, 170, 44, "로그인", 18),
        button("HostButton", 206, 300, 170, 44, "호스트", 18),
        button("DedicatedButton", 24, 354, 170, 44, "서버 시작", 18),
        button("RegisterButton", 206, 354, 170, 44, "처음이신가요?", 18),
        button("CancelButton", 24, 408, 170, 44, "취소", 18, [0.5, 0.3, 0.3]),
        button("QuitButton", 206, 408, 170, 44, "종료", 18, [0.5, 0.3, 0.3]),
        label("StatusText", 24, 460, 352, 30, "", 18, 4, [0.6, 0.85, 0.6]),
    ])
    panel = obj("LoginPanel", [stretch(), image([0.07, 0.09, 0.14])], [box])
    fields = {"manager": "NetworkManager", "uiPopup": "GamePopup", "panel": "LoginPanel",
              "statusText": "StatusText", "accountInput": "AccountInput", "passwordInput": "PasswordInput",
              "serverDropdown": "ServerDropdown", "loginButton": "LoginButton", "registerButton": "RegisterButton",
              "hostButton": "HostButton", "dedicatedButton": "DedicatedButton", "cancelButton": "CancelButton",
              "quitButton": "QuitButton"}
    return obj("UILogin", [stretch(), {"type": "UILogin", "fields": fields}], [panel])


def screens_canvas():
    popup_holder = screens_part("KelUi")
    popup = next(c for c in popup_holder["children"] if c["name"] == "GamePopup")
    selection = template_screen("CharacterSelectionUi", "UICharacterSelection", ["confirmDialog"])
    selection["components"][1]["fields"]["manager"] = "NetworkManager"
    creation = template_screen("CharacterCreationUi", "UICharacterCreation", ["uiPopup"])
    creation["components"][1]["fields"]["manager"] = "NetworkManager"
    return obj("ScreensCanvas", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720],
                                                               "sortingOrder": 10}}],
               [login_screen(), selection, creation, copy.deepcopy(popup)])


def network_manager():
    return obj("NetworkManager", [
        {"type": "GameMapNetworkManager", "fields": {"startOnCreation": False}},
        {"type": "MapPlayerSide", "fields": {"installAtCreation": False}},
        {"type": "NetworkManagerMMO", "fields": {"uiPopup": "GamePopup", "serverNames": ["Local"],
                                                 "serverIps": ["127.0.0.1"], "networkPort": 7777,
                                                 "bindAddress": "127.0.0.1", "characterLimit": 4,
                                                 "saveInterval": 60}},
    ])


def single_scene():
    objects = []
    for o in VILLAGE["objects"]:
        if o["name"] in MASTER_PARTS:
            continue
        if o["name"] == "NetworkManager":
            objects.append(network_manager())
            objects.append(obj("GameClient", [{"type": "GameClientPort"}]))
            continue
        objects.append(copy.deepcopy(o))
    objects.append(screens_canvas())
    return {"objects": objects}


def write(name, scene):
    with open(os.path.join(SCENES, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False, indent=2)
        f.write("\n")


if __name__ == "__main__":
    write("SingleServer", single_scene())
