#!/usr/bin/env python3
"""Generates the sample world's sprites, animations, tiles, tilemaps and sound clips.

The worn equipment's atlases (content/sprites/equipment/) are drawn from the item
templates: one per template, a frame for each frame of every class that may wear it.

Everything is drawn or synthesised here (no outside assets): run it from anywhere and it
rewrites the files under content/sprites, content/animations, content/tilemaps and
content/sounds. The output
is deterministic, so a rerun changes nothing unless this script changed.
"""
import json
import math
import os
import random
import struct
import wave
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def write_png(path, width, height, pixels):
    """pixels: a list of rows, each a list of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def canvas(w, h, colour=(0, 0, 0, 0)):
    return [[colour for _ in range(w)] for _ in range(h)]


def noise_tile(rng, base, spread, size=32):
    tile = canvas(size, size)
    for y in range(size):
        for x in range(size):
            d = rng.randint(-spread, spread)
            tile[y][x] = tuple(max(0, min(255, c + d)) for c in base) + (255,)
    return tile


def paste(dst, src, ox, oy):
    for y, row in enumerate(src):
        for x, px in enumerate(row):
            dst[oy + y][ox + x] = px


def tiles():
    rng = random.Random(7)
    names = ["grass", "dirt", "water", "stone", "flower", "sand"]
    sheet = canvas(32 * 3, 32 * 2)
    made = {
        "grass": noise_tile(rng, (70, 150, 60), 12),
        "dirt": noise_tile(rng, (140, 100, 60), 14),
        "water": noise_tile(rng, (50, 100, 190), 8),
        "stone": noise_tile(rng, (120, 120, 125), 20),
        "sand": noise_tile(rng, (220, 200, 140), 10),
    }
    flower = noise_tile(rng, (70, 150, 60), 12)
    for cx, cy in ((8, 8), (22, 12), (12, 24), (26, 26)):
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                if dx * dx + dy * dy <= 4:
                    flower[cy + dy][cx + dx] = (240, 220, 80, 255) if dx == dy == 0 else (230, 90, 120, 255)
    made["flower"] = flower
    for i, n in enumerate(names):
        paste(sheet, made[n], (i % 3) * 32, (i // 3) * 32)
    write_png(os.path.join(ROOT, "sprites", "tiles.png"), 96, 64, sheet)
    atlas = {"image": "sprites/tiles.png", "pixelsPerUnit": 32, "grid": {"width": 32, "height": 32, "names": names}}
    with open(os.path.join(ROOT, "sprites", "tiles.json"), "w") as f:
        json.dump(atlas, f, indent=2)
        f.write("\n")


def slime_frame(phase, hue):
    img = canvas(32, 32)
    squash = 1.0 + 0.12 * math.sin(phase)
    rx, ry = 12 * squash, 10 / squash
    cy = 31 - ry
    for y in range(32):
        for x in range(32):
            dx, dy = (x + 0.5 - 16) / rx, (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1 and y + 0.5 <= 31:
                shade = int(40 * (1 - dy) / 2)
                img[y][x] = (min(255, hue[0] + shade), min(255, hue[1] + shade), min(255, hue[2] + shade), 255)
    for ex in (11, 20):
        for y in range(int(cy - 3), int(cy + 1)):
            img[y][ex] = (20, 20, 30, 255)
            img[y][ex + 1] = (20, 20, 30, 255)
    return img


DIRECTIONS = ["up", "left", "down", "right"]  # "Direction" 1..4
FACING = {"up": (0, -1), "left": (-1, 0), "down": (0, 1), "right": (1, 0)}  # on the image, y down


def disc(img, cx, cy, rx, ry, colour, shade=0):
    """An ellipse, lit from the top by `shade`."""
    for y in range(max(0, int(cy - ry) - 1), min(len(img), int(cy + ry) + 2)):
        for x in range(max(0, int(cx - rx) - 1), min(len(img[0]), int(cx + rx) + 2)):
            dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1:
                k = int(shade * (1 - dy) / 2)
                img[y][x] = tuple(max(0, min(255, c + k)) for c in colour[:3]) + (colour[3] if len(colour) > 3 else 255,)


def line(img, x0, y0, x1, y1, colour, width=1):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for oy in range(width):
            for ox in range(width):
                px, py = int(x) + ox, int(y) + oy
                if 0 <= px < len(img[0]) and 0 <= py < len(img):
                    img[py][px] = colour


def eyes(img, cx, cy, facing, spread=3, colour=(20, 20, 30, 255)):
    fx, fy = FACING[facing]
    if facing == "up":
        return
    for side in ((-spread, spread) if facing == "down" else (0,)):
        x, y = int(cx + side + fx * spread), int(cy + fy)
        for oy in range(2):
            img[y + oy][x] = colour
            img[y + oy][x + 1] = colour


def humanoid(body, head, facing, pose, step, weapon):
    """A small person: legs that step, a body, a head, a weapon swung in `pose` "attack"."""
    img = canvas(32, 32)
    if pose == "dead":
        disc(img, 16, 25, 11, 4, body, 30)
        disc(img, 6, 24, 4, 4, head, 30)
        line(img, 3, 22, 9, 26, (30, 30, 30, 255))
        return img
    lift = [0, 2, 0, -2][step % 4] if pose == "walk" else 0
    bob = 1 if pose == "idle" and step % 2 else 0
    legs = (60, 50, 40, 255)
    line(img, 13, 22 + bob, 13, 30 - max(0, lift), legs, 2)
    line(img, 18, 22 + bob, 18, 30 - max(0, -lift), legs, 2)
    disc(img, 16, 18 + bob, 7, 7, body, 40)
    disc(img, 16, 9 + bob, 6, 6, head, 40)
    eyes(img, 16, 9 + bob, facing, 2)
    fx, fy = FACING[facing]
    reach = 8 if pose == "attack" and step % 2 == 0 else 4
    hx, hy = 16 + fx * 7 + (5 if facing in ("up", "down") else 0), 18 + fy * 5 + bob
    line(img, hx, hy, hx + fx * reach + (0 if fx else 2), hy + fy * reach - (0 if fy else reach // 2), weapon, 2)
    return img


def beast(body, facing, pose, step, size):
    """A four-legged animal seen from above and the side: body, head toward the facing."""
    img = canvas(32, 32)
    if pose == "dead":
        disc(img, 16, 26, 10 * size, 4, tuple(c // 2 for c in body[:3]) + (255,), 20)
        return img
    fx, fy = FACING[facing]
    stride = [0, 2, 0, -2][step % 4] if pose == "walk" else 0
    lunge = 3 if pose == "attack" and step % 2 == 0 else 0
    legs = tuple(c // 2 for c in body[:3]) + (255,)
    for lx, phase in ((10, 1), (14, -1), (18, 1), (22, -1)):
        line(img, 16 + (lx - 16) * size, 22, 16 + (lx - 16) * size + stride * phase / 2, 29, legs, 2)
    disc(img, 16, 19, 9 * size, 6 * size, body, 40)
    hx, hy = 16 + fx * (8 * size + lunge), 15 + fy * (4 + lunge) - (3 if fy == 0 else 0)
    disc(img, hx, hy, 5 * size, 5 * size, body, 50)
    eyes(img, hx, hy - 1, facing, 2)
    for ex in (-3, 3):  # ears
        line(img, hx + ex * size, hy - 5 * size, hx + ex * size, hy - 3 * size, legs, 2)
    return img


def blob(hue, facing, pose, step):
    """The slime: squashes as it hops, leans into a hit, flattens when dead."""
    phase = step * math.pi / 2
    if pose == "dead":
        img = canvas(32, 32)
        disc(img, 16, 28, 13, 3, tuple(c // 2 for c in hue) + (255,), 20)
        return img
    img = slime_frame(phase if pose != "idle" else step * math.pi, hue)
    if facing != "down":
        # Redraw the eyes toward the facing over the body.
        cy = 31 - 10
        for y in range(int(cy - 4), int(cy + 1)):
            for ex in (11, 12, 20, 21):
                img[y][ex] = tuple(min(255, c + 20) for c in hue) + (255,)
        eyes(img, 16, cy - 3, facing, 4)
    if pose == "attack" and step % 2 == 0:
        fx, fy = FACING[facing]
        img = [[img[min(31, max(0, y - fy * 2))][min(31, max(0, x - fx * 3))] for x in range(32)] for y in range(32)]
    return img


# The walking creatures: a frame function of (facing, pose, step).
WALKERS = {
    "warrior": lambda f, p, s: humanoid((170, 60, 50, 255), (240, 200, 170, 255), f, p, s, (200, 200, 210, 255)),
    "archer": lambda f, p, s: humanoid((60, 140, 70, 255), (240, 200, 170, 255), f, p, s, (150, 100, 50, 255)),
    "magician": lambda f, p, s: humanoid((70, 80, 180, 255), (240, 200, 170, 255), f, p, s, (230, 210, 90, 255)),
    "shopkeeper": lambda f, p, s: humanoid((150, 110, 60, 255), (230, 190, 160, 255), f, p, s, (120, 80, 40, 255)),
    "greenslime": lambda f, p, s: blob((90, 200, 110), f, p, s),
    "wolf": lambda f, p, s: beast((130, 130, 140, 255), f, p, s, 1.0),
    "wolfpup": lambda f, p, s: beast((190, 160, 120, 255), f, p, s, 0.75),
}
PLAYER_CLASSES = ("Warrior", "Archer", "Magician")
POSES = {"idle": 2, "walk": 4, "attack": 2}


def write_json(relative, doc):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2, ensure_ascii=False)
        f.write("\n")


def write_sheet(name, frames):
    """frames: (name, 32x32 image) in order; one row of cells and its atlas."""
    sheet = canvas(32 * len(frames), 32)
    for i, (_, img) in enumerate(frames):
        paste(sheet, img, i * 32, 0)
    write_png(os.path.join(ROOT, "sprites", name + ".png"), 32 * len(frames), 32, sheet)
    write_json(os.path.join("sprites", name + ".json"), {
        "image": "sprites/%s.png" % name, "pixelsPerUnit": 32,
        "grid": {"width": 32, "height": 32, "names": [n for n, _ in frames]}})


def walker_sheet(kind):
    frames = []
    for facing in DIRECTIONS:
        for pose, count in POSES.items():
            frames += [("%s_%s_%s_%d" % (kind, pose, facing, i), WALKERS[kind](facing, pose, i)) for i in range(count)]
    frames.append(("%s_dead" % kind, WALKERS[kind]("down", "dead", 0)))
    write_sheet(kind, frames)


def walker_controller(name, kind, attack_speed):
    """Monsters and players: "IsDead", then "IsAttacking", "IsMoving" and idle, each by
    "Direction" (1 up, 2 left, 3 down, 4 right)."""
    states, transitions = [], []
    alive = {"parameter": "IsDead", "mode": "IfNot"}
    for number, facing in enumerate(DIRECTIONS, start=1):
        toward = {"parameter": "Direction", "mode": "Equals", "threshold": number}
        for pose, fps in (("attack", 6), ("walk", 8), ("idle", 3)):
            state = {"name": "%s_%s" % (pose.capitalize(), facing),
                     "frames": ["%s_%s_%s_%d" % (kind, pose, facing, i) for i in range(POSES[pose])],
                     "fps": fps, "loop": True}
            if pose == "attack" and attack_speed:
                state["speedParameter"] = "AttackSpeed"
            states.append(state)
        transitions += [
            {"from": "Any", "to": "Attack_" + facing,
             "conditions": [alive, {"parameter": "IsAttacking", "mode": "If"}, toward]},
            {"from": "Any", "to": "Walk_" + facing,
             "conditions": [alive, {"parameter": "IsAttacking", "mode": "IfNot"},
                            {"parameter": "IsMoving", "mode": "If"}, toward]},
            {"from": "Any", "to": "Idle_" + facing,
             "conditions": [alive, {"parameter": "IsAttacking", "mode": "IfNot"},
                            {"parameter": "IsMoving", "mode": "IfNot"}, toward]},
        ]
    states.append({"name": "Dead", "frames": [kind + "_dead"], "fps": 1, "loop": False})
    transitions.insert(0, {"from": "Any", "to": "Dead", "conditions": [{"parameter": "IsDead", "mode": "If"}]})
    parameters = {"IsMoving": "bool", "Direction": "int", "IsDead": "bool", "IsAttacking": "bool"}
    if attack_speed:
        parameters.update({"AttackSpeed": "float", "teleport": "trigger"})
    write_json(os.path.join("animations", name + ".json"), {
        "name": name, "sprites": "sprites/%s.json" % kind, "defaultState": "Idle_down",
        "parameters": parameters, "states": states, "transitions": transitions})


def pet_controller(name, kind):
    """Pets: "DEAD", "CASTING", "MOVING", each toward the look direction ("LookX", "LookY")."""
    states, transitions = [], [{"from": "Any", "to": "Dead", "conditions": [{"parameter": "DEAD", "mode": "If"}]}]
    alive = {"parameter": "DEAD", "mode": "IfNot"}
    looks = {"up": ("LookY", "Greater", 0.7), "left": ("LookX", "Less", -0.7),
             "down": ("LookY", "Less", -0.7), "right": ("LookX", "Greater", 0.7)}
    for facing in DIRECTIONS:
        axis, mode, threshold = looks[facing]
        toward = {"parameter": axis, "mode": mode, "threshold": threshold}
        for pose, fps in (("attack", 6), ("walk", 8), ("idle", 3)):
            states.append({"name": "%s_%s" % (pose.capitalize(), facing),
                           "frames": ["%s_%s_%s_%d" % (kind, pose, facing, i) for i in range(POSES[pose])],
                           "fps": fps, "loop": True})
        transitions += [
            {"from": "Any", "to": "Attack_" + facing,
             "conditions": [alive, {"parameter": "CASTING", "mode": "If"}, toward]},
            {"from": "Any", "to": "Walk_" + facing,
             "conditions": [alive, {"parameter": "CASTING", "mode": "IfNot"}, {"parameter": "MOVING", "mode": "If"},
                            toward]},
            {"from": "Any", "to": "Idle_" + facing,
             "conditions": [alive, {"parameter": "CASTING", "mode": "IfNot"},
                            {"parameter": "MOVING", "mode": "IfNot"}, toward]},
        ]
    states.append({"name": "Dead", "frames": [kind + "_dead"], "fps": 1, "loop": False})
    write_json(os.path.join("animations", name + ".json"), {
        "name": name, "sprites": "sprites/%s.json" % kind, "defaultState": "Idle_down",
        "parameters": {"MOVING": "bool", "CASTING": "bool", "DEAD": "bool", "LookX": "float", "LookY": "float"},
        "states": states, "transitions": transitions})


def looping_controller(name, sheet, frames, fps, loop=True, extra=None):
    write_json(os.path.join("animations", name + ".json"), {
        "name": name, "sprites": "sprites/%s.json" % sheet, "defaultState": "Play",
        "parameters": extra or {}, "states": [{"name": "Play", "frames": frames, "fps": fps, "loop": loop}],
        "transitions": []})


def burst(colour, radius, ring=False, spikes=0, turn=0.0):
    img = canvas(32, 32)
    for y in range(32):
        for x in range(32):
            dx, dy = x + 0.5 - 16, y + 0.5 - 16
            d = math.hypot(dx, dy)
            edge = radius
            if spikes:
                edge = radius * (0.75 + 0.25 * math.cos(spikes * math.atan2(dy, dx) + turn))
            if d <= edge and (not ring or d >= edge - 3):
                a = int(255 * max(0.25, 1 - d / (radius + 1)))
                img[y][x] = colour[:3] + (a,)
    return img


# The ground drops, each one small picture.
def drop_images():
    coin = canvas(32, 32)
    disc(coin, 16, 20, 7, 7, (230, 190, 40, 255), 50)
    disc(coin, 16, 20, 4, 4, (250, 220, 90, 255), 30)
    potions = {}
    for name, liquid in (("potion_red", (210, 40, 50, 255)), ("potion_blue", (50, 90, 220, 255))):
        img = canvas(32, 32)
        disc(img, 16, 21, 7, 7, liquid, 60)
        line(img, 14, 9, 14, 14, (200, 220, 230, 255), 4)
        line(img, 13, 8, 18, 8, (140, 90, 50, 255), 2)
        potions[name] = img
    material = canvas(32, 32)
    disc(material, 16, 22, 8, 5, (120, 200, 120, 230), 60)
    stone = canvas(32, 32)
    for i, (cx, cy) in enumerate(((12, 22), (19, 20), (16, 16))):
        disc(stone, cx, cy, 5, 4, (110 + i * 20, 150 + i * 15, 210, 255), 60)
    equipment = canvas(32, 32)
    line(equipment, 8, 26, 23, 9, (200, 200, 215, 255), 3)
    line(equipment, 9, 19, 15, 25, (150, 100, 50, 255), 3)
    return [("drop_coin", coin), ("drop_potion_red", potions["potion_red"]),
            ("drop_potion_blue", potions["potion_blue"]), ("drop_material", material), ("drop_stone", stone),
            ("drop_equipment", equipment)]


EFFECTS = {
    # name: (colour, kind) where kind picks the shape of the four frames
    "fire": ((255, 110, 30, 255), "explode"), "ice": ((120, 200, 255, 255), "explode"),
    "lightning": ((250, 240, 90, 255), "spark"), "poison": ((120, 220, 60, 255), "explode"),
    "fireball": ((255, 140, 40, 255), "ball"), "heal": ((120, 255, 150, 255), "ring"),
    "shield": ((150, 190, 255, 255), "ring"), "blessing": ((255, 235, 140, 255), "ring"),
    "warcry": ((255, 80, 60, 255), "ring"), "whirlwind": ((220, 220, 230, 255), "spin"),
}


def effect_frames(colour, kind, i):
    if kind == "explode":
        return burst(colour, 5 + 3 * i, spikes=6, turn=i)
    if kind == "spark":
        return burst(colour, 6 + 2 * i, spikes=3, turn=i * 1.3)
    if kind == "ball":
        return burst(colour, 6 + (i % 2), spikes=5, turn=i)
    if kind == "spin":
        return burst(colour, 14, ring=True, spikes=2, turn=i * math.pi / 4)
    return burst(colour, 10 + i, ring=True)


def demo_slime():
    """The culling demo's slime (FieldMap): one sheet and its two-state animation."""
    frames = ["slime_idle_0", "slime_idle_1", "slime_walk_0", "slime_walk_1", "slime_walk_2", "slime_walk_3"]
    sheet = canvas(32 * len(frames), 32)
    phases = [0, math.pi, 0, math.pi / 2, math.pi, 3 * math.pi / 2]
    for i, phase in enumerate(phases):
        paste(sheet, slime_frame(phase, (90, 200, 110) if i < 2 else (80, 190, 140)), i * 32, 0)
    write_png(os.path.join(ROOT, "sprites", "slime.png"), 32 * len(frames), 32, sheet)
    atlas = {"image": "sprites/slime.png", "pixelsPerUnit": 32,
             "grid": {"width": 32, "height": 32, "names": frames}}
    with open(os.path.join(ROOT, "sprites", "slime.json"), "w") as f:
        json.dump(atlas, f, indent=2)
        f.write("\n")
    controller = {
        "name": "Slime", "sprites": "sprites/slime.json", "defaultState": "Idle",
        "parameters": {"IsMoving": "bool", "Direction": "int", "IsDead": "bool", "AttackSpeed": "float",
                       "teleport": "trigger"},
        "states": [
            {"name": "Idle", "frames": frames[:2], "fps": 3, "loop": True},
            {"name": "Walk", "frames": frames[2:], "fps": 8, "loop": True},
        ],
        "transitions": [
            {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "IsMoving", "mode": "If"}]},
            {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "IsMoving", "mode": "IfNot"}]},
        ],
    }
    os.makedirs(os.path.join(ROOT, "animations"), exist_ok=True)
    with open(os.path.join(ROOT, "animations", "Slime.json"), "w") as f:
        json.dump(controller, f, indent=2)
        f.write("\n")


def creatures():
    for kind in WALKERS:
        walker_sheet(kind)
    for name in PLAYER_CLASSES:
        walker_controller(name, name.lower(), True)
    walker_controller("GreenSlime", "greenslime", False)
    walker_controller("Wolf", "wolf", False)
    walker_controller("Shopkeeper", "shopkeeper", False)
    pet_controller("WolfPup", "wolfpup")

    drops = drop_images()
    write_sheet("drops", drops)
    for name, _ in drops:
        looping_controller("".join(w.capitalize() for w in name.split("_")), "drops", [name], 1)

    frames = []
    for name, (colour, kind) in EFFECTS.items():
        frames += [("%s_%d" % (name, i), effect_frames(colour, kind, i)) for i in range(4)]
    marker = [("marker_%d" % i, burst((255, 230, 90, 255), 9 + i, ring=True)) for i in range(2)]
    write_sheet("effects", frames + marker)
    for name, (_, kind) in EFFECTS.items():
        extra = {"DirectionX": "float", "DirectionY": "float"} if kind == "ball" else None
        looping_controller("Effect" + name.capitalize(), "effects", ["%s_%d" % (name, i) for i in range(4)],
                           8 if kind != "explode" else 6, kind != "explode", extra)
    looping_controller("Marker", "effects", [n for n, _ in marker], 3)


def class_icons():
    """The icon atlas: each player class's icon, named by its "classIcon", is its front idle frame."""
    write_sheet("icons", [(name, WALKERS[name.lower()]("down", "idle", 0)) for name in PLAYER_CLASSES])


# The colour of each piece of worn equipment, by its template's file name.
EQUIPMENT_COLOURS = {
    "WarriorSword": (205, 210, 220, 255), "RareSword": (120, 170, 255, 255), "KnightSword": (235, 200, 90, 255),
    "ArcherBow": (150, 100, 50, 255), "MagicBow": (170, 90, 200, 255), "MagicianStaff": (140, 95, 55, 255),
    "UniqueStaff": (235, 170, 60, 255), "IronArmor": (150, 155, 165, 255), "LegendArmor": (230, 180, 50, 255),
    "LeatherHelmet": (120, 80, 45, 255), "LeatherPants": (105, 70, 40, 255), "LeatherGlove": (130, 85, 50, 255),
    "LeatherBoots": (90, 60, 35, 255), "LeatherBelt": (80, 50, 30, 255), "SilverRing": (225, 225, 235, 255),
    "SilverEarring": (225, 225, 235, 255), "SilverNecklace": (225, 225, 235, 255),
}


def worn(category, colour, facing, pose, step):
    """One frame of a worn item over the humanoid of the same facing, pose and step: the
    places follow humanoid() (its bob, stepping legs and weapon hand)."""
    img = canvas(32, 32)
    lift = [0, 2, 0, -2][step % 4] if pose == "walk" else 0
    bob = 1 if pose == "idle" and step % 2 else 0
    fx, fy = FACING[facing]
    hx, hy = 16 + fx * 7 + (5 if facing in ("up", "down") else 0), 18 + fy * 5 + bob
    reach = 8 if pose == "attack" and step % 2 == 0 else 4
    tip = (hx + fx * (reach + 6) + (0 if fx else 2), hy + fy * (reach + 6) - (0 if fy else (reach + 6) // 2))
    dark = tuple(c // 2 for c in colour[:3]) + (255,)
    if category == "WeaponSword":
        line(img, hx, hy, *tip, colour, 2)
        line(img, hx - 2, hy - 1, hx + 2, hy + 1, dark, 1)  # the guard
    elif category == "WeaponBow":
        line(img, hx, hy - 6, hx + (fx or 1) * 3, hy, colour, 2)
        line(img, hx + (fx or 1) * 3, hy, hx, hy + 6, colour, 2)
        line(img, hx, hy - 6, hx, hy + 6, (235, 235, 235, 255), 1)  # the string
    elif category == "WeaponStaff":
        line(img, hx, hy + 6, hx, hy - 10, colour, 2)
        disc(img, hx + 1, hy - 11, 2.5, 2.5, (120, 200, 255, 255))
    elif category == "Helmat":
        disc(img, 16, 6 + bob, 6.5, 3.5, colour, 30)
    elif category == "Armor":
        disc(img, 16, 18 + bob, 6.5, 5.5, colour, 40)
    elif category == "Pants":
        line(img, 13, 23 + bob, 13, 28 - max(0, lift), colour, 2)
        line(img, 18, 23 + bob, 18, 28 - max(0, -lift), colour, 2)
    elif category == "Boots":
        line(img, 12, 29 - max(0, lift), 15, 29 - max(0, lift), colour, 2)
        line(img, 17, 29 - max(0, -lift), 20, 29 - max(0, -lift), colour, 2)
    elif category == "Glove":
        disc(img, hx + 0.5, hy + 0.5, 2, 2, colour)
    elif category == "Belt":
        line(img, 10, 22 + bob, 22, 22 + bob, colour, 1)
    elif category == "Necklace":
        for x in (13, 15, 17, 19):
            img[14 + bob][x] = colour
    elif category == "Earring":
        for x in (10, 22):
            img[11 + bob][x] = colour
    elif category == "Ring":
        img[min(31, hy + 1)][min(31, hx + 1)] = colour
    return img


def equipment_sprites():
    """The frames of worn equipment: per equipment template, one atlas named by its
    sprite entry ("equipment/WarriorSword" is sprites/equipment/WarriorSword.json) with a
    frame for every frame of each class that may wear it, named like that class's frame
    (the character's SubAnimation picks the one of its current frame's name)."""
    folder = os.path.join(ROOT, "templates", "items")
    for file in sorted(os.listdir(folder)):
        with open(os.path.join(folder, file), encoding="utf-8") as f:
            item = json.load(f)
        if item.get("type") != "EquipmentItem":
            continue
        stem = file[:-len(".json")]
        colour = EQUIPMENT_COLOURS.get(stem, (200, 200, 200, 255))
        wearers = [item["owner"]] if item.get("owner") in PLAYER_CLASSES else list(PLAYER_CLASSES)
        frames = []
        for wearer in wearers:
            kind = wearer.lower()
            for facing in DIRECTIONS:
                for pose, count in POSES.items():
                    frames += [("%s_%s_%s_%d" % (kind, pose, facing, i), worn(item["category"], colour, facing, pose, i))
                               for i in range(count)]
        for entry in item.get("sprites", []):
            write_sheet(entry, frames)


def field_map():
    rng = random.Random(11)
    w, h = 48, 36
    rows = []
    for y in range(h):
        row = ""
        for x in range(w):
            if (x - 34) ** 2 / 40 + (y - 10) ** 2 / 20 <= 1:
                c = "w"
            elif (x - 34) ** 2 / 52 + (y - 10) ** 2 / 28 <= 1:
                c = "s"
            elif abs(y - 20) <= 1 or abs(x - 14) <= 1:
                c = "d"
            elif rng.random() < 0.04:
                c = "f"
            elif rng.random() < 0.02:
                c = "r"
            else:
                c = "g"
            row += c
        rows.append(row)
    doc = {"atlas": "sprites/tiles.json", "cellSize": 1, "origin": [-24, -18],
           "legend": {"g": "grass", "d": "dirt", "w": "water", "r": "stone", "f": "flower", "s": "sand"},
           "rows": rows}
    os.makedirs(os.path.join(ROOT, "tilemaps"), exist_ok=True)
    with open(os.path.join(ROOT, "tilemaps", "FieldMap.json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def ground_map(name, size, origin, paint):
    """A map scene's ground: paint(x, y, rng) gives the tile letter of the cell whose lower
    left corner is the world point (x, y)."""
    rng = random.Random(name)
    w, h = size
    rows = ["".join(paint(origin[0] + x, origin[1] + y, rng) for x in range(w)) for y in reversed(range(h))]
    doc = {"atlas": "sprites/tiles.json", "cellSize": 1, "origin": list(origin),
           "legend": {"g": "grass", "d": "dirt", "w": "water", "r": "stone", "f": "flower", "s": "sand"},
           "rows": rows}
    with open(os.path.join(ROOT, "tilemaps", name + ".json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def inside(x, y, cx, cy, w, h):
    return abs(x + 0.5 - cx) <= w / 2 and abs(y + 0.5 - cy) <= h / 2


def village_ground(x, y, rng):
    if (x + 0.5) ** 2 + (y + 0.5) ** 2 <= 30:
        return "s"  # the square
    if inside(x, y, -15, 10, 10, 8) or (x + 0.5) ** 2 + (y + 6.5) ** 2 <= 3:
        return "r"  # the inn's yard and the well
    if abs(y + 0.5) <= 1.5 or abs(x + 0.5) <= 1.5 or inside(x, y, -15, 4, 3, 6):
        return "d"
    return "f" if rng.random() < 0.05 else "g"


def field_ground(x, y, rng):
    if inside(x, y, 35, -20, 10, 8):
        return "w"  # the pond
    if inside(x, y, 35, -20, 13, 11):
        return "s"
    if inside(x, y, 10, 15, 31, 3) or inside(x, y, -30, -5, 3, 21):
        return "r"  # the ridge and the old wall
    if abs(y + 0.5) <= 1 or abs(x - 0.5 + 12 - 0.3 * y) <= 1 or inside(x, y, -20, 10, 10, 2):
        return "d"
    return "f" if rng.random() < 0.04 else ("r" if rng.random() < 0.01 else "g")


def map_grounds():
    ground_map("Village", (64, 44), (-32, -22), village_ground)
    ground_map("Field", (100, 64), (-40, -32), field_ground)


def write_wav(name, seconds, voice):
    rate = 22050
    n = int(rate * seconds)
    frames = bytearray()
    for i in range(n):
        t = i / rate
        v = max(-1.0, min(1.0, voice(t, seconds)))
        frames += struct.pack("<h", int(v * 32767 * 0.6))
    path = os.path.join(ROOT, "sounds", name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def envelope(t, length):
    return min(1.0, t / 0.01) * max(0.0, 1 - t / length)


def tone(freq, bend=0.0):
    return lambda t, l: math.sin(2 * math.pi * (freq + bend * t) * t) * envelope(t, l)


def noise(seed, colour=1.0):
    rng = random.Random(seed)
    state = [0.0]

    def voice(t, l):
        state[0] = state[0] * (1 - colour) + rng.uniform(-1, 1) * colour
        return state[0] * envelope(t, l)
    return voice


def melody(notes, step):
    def voice(t, l):
        f = notes[int(t / step) % len(notes)]
        local = t % step
        return 0.5 * math.sin(2 * math.pi * f * t) * min(1.0, local / 0.02) * max(0.0, 1 - local / step)
    return voice


def sounds():
    effects = {
        "sword": (0.25, noise(1, 0.6)), "Shot": (0.2, tone(900, -2500)), "potion": (0.4, tone(520, 600)),
        "Shield": (0.5, tone(300, 300)), "Event 13": (0.6, melody([523, 659, 784, 1046], 0.15)),
        "Event 11": (0.5, melody([392, 330, 262], 0.16)), "Equipment": (0.25, tone(220, 100)),
        "jewel": (0.3, tone(1320, 400)), "monster_hit": (0.2, noise(2, 0.3)), "monster_dead": (0.5, tone(300, -400)),
        "DropCoin": (0.25, tone(1500, -300)), "matterial_drop": (0.25, tone(400, -200)),
        "Fire_Explosion": (0.6, noise(3, 0.15)), "WhirlWind": (0.6, noise(4, 0.05)),
        "Fireball2": (0.5, noise(5, 0.25)), "button": (0.08, tone(880)),
        "bgm_intro": (2.4, melody([262, 330, 392, 330], 0.3)),
        "bgm_village": (2.4, melody([392, 440, 494, 523, 494, 440], 0.2)),
        "bgm_battle1": (2.4, melody([220, 233, 220, 196], 0.15)),
    }
    for name, (length, voice) in effects.items():
        write_wav(name, length, voice)


if __name__ == "__main__":
    tiles()
    demo_slime()
    creatures()
    class_icons()
    equipment_sprites()
    field_map()
    map_grounds()
    sounds()
