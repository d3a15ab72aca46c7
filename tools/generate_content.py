#!/usr/bin/env python3
"""Generates the sample world's sprites, tiles, tilemap and sound clips.

Everything is drawn or synthesised here (no outside assets): run it from anywhere and it
rewrites the files under content/sprites, content/tilemaps and content/sounds. The output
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


def creatures():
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
    creatures()
    field_map()
    sounds()
