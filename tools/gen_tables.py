#!/usr/bin/env python3
"""Writes the sample world's option, magic-property and grade tables into content/csv.

  tools/gen_tables.py [content folder]

The tables are data; this script only makes the sample rows reproducible. Option rows give
one or two strengths per type word with the equipment categories each may appear on. Magic
rows run from id 0 to 529 and grow stronger through the rarity ranges (rare 0-99, magic
99-299, unique 299-499, legend 499-529; the neighbouring ranges share 99, 299 and 499).
Grade rows list, per evolvable equipment template, two material templates per grade step.
"""
import csv
import os
import sys

CATEGORIES = ["Weapon", "Helmat", "Armor", "Pants", "Glove", "Boots", "Earring", "Necklace", "Belt", "Ring"]
ATTACK = {"Weapon", "Glove", "Ring", "Earring"}
GUARD = {"Helmat", "Armor", "Pants", "Boots", "Belt"}
TRINKET = {"Earring", "Necklace", "Ring", "Belt"}
ALL = set(CATEGORIES)

# type word, Korean text with {v}, values, categories
OPTIONS = [
    ("damage", "공격력 +{v}", [5, 10], ATTACK),
    ("defense", "방어력 +{v}", [5, 10], GUARD),
    ("health", "최대 체력 +{v}", [30, 60], ALL),
    ("mana", "최대 마나 +{v}", [20, 40], ALL),
    ("damage_prop", "공격력 +{v}%", [3, 6], ATTACK),
    ("defense_prop", "방어력 +{v}%", [3, 6], GUARD),
    ("health_prop", "최대 체력 +{v}%", [3, 6], GUARD | TRINKET),
    ("mana_prop", "최대 마나 +{v}%", [3, 6], TRINKET),
    ("cc_prop", "치명타 확률 +{v}%", [2, 4], ATTACK),
    ("bc_prop", "막기 확률 +{v}%", [2, 4], GUARD),
    ("damage_level", "레벨당 공격력 +{v}", [1], {"Weapon"}),
    ("defense_level", "레벨당 방어력 +{v}", [1], {"Armor"}),
    ("health_level", "레벨당 최대 체력 +{v}", [2], {"Armor", "Necklace"}),
    ("mana_level", "레벨당 최대 마나 +{v}", [2], {"Necklace", "Earring"}),
    ("gold_pop", "골드 획득 +{v}", [5, 10], TRINKET),
    ("attack_speed", "공격 속도 +{v}", [1, 2], {"Weapon", "Glove"}),
    ("fire_regist", "화염 저항 +{v}", [5, 10], GUARD | TRINKET),
    ("ice_regist", "냉기 저항 +{v}", [5, 10], GUARD | TRINKET),
    ("light_regist", "번개 저항 +{v}", [5, 10], GUARD | TRINKET),
    ("poison_regist", "독 저항 +{v}", [5, 10], GUARD | TRINKET),
]

MAGIC_COLUMNS = ["damage_prop", "defense_prop", "health_prop", "mana_prop", "cc_prop", "bc_prop", "goldpop_prop",
                 "damage_level", "defense_level", "health_level", "mana_level", "damage", "defense", "health", "mana",
                 "attackspeed", "fire_damage", "ice_damage", "poison_damage", "lightening_damage", "fire_rest_prop",
                 "ice_rest_prop", "poison_rest_prop", "lightening_rest_prop", "bloodsteal"]
MAGIC_ROWS = 530

# evolvable equipment template, its grade materials
GRADES = ["전사의 장검", "궁수의 활", "마법사의 지팡이", "철 갑옷", "레어 장검", "매직 활", "유니크 지팡이", "레전드 갑옷"]
MATERIALS = ("철광석", "마력의 결정")


def write(path, header, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(header)
        out.writerows(rows)


def option_rows():
    for word, text, values, allowed in OPTIONS:
        for v in values:
            yield [text.format(v=v), word, v] + [1 if c in allowed else 0 for c in CATEGORIES]


def tier(i):
    if i < 100:
        return 1
    if i < 300:
        return 2
    if i < 500:
        return 3
    return 4


def magic_row(i):
    t = tier(i)
    focus = i % 5  # which group of values this row favours
    row = dict.fromkeys(MAGIC_COLUMNS, 0)
    step = 1 + (i % 10)
    if focus == 0:
        row.update(damage_prop=round(0.01 * t * step, 3), damage=2 * t + step, cc_prop=round(0.005 * t, 3))
    elif focus == 1:
        row.update(defense_prop=round(0.01 * t * step, 3), defense=2 * t + step, bc_prop=round(0.005 * t, 3))
    elif focus == 2:
        row.update(health_prop=round(0.01 * t * step, 3), health=10 * t + step, health_level=t)
    elif focus == 3:
        row.update(mana_prop=round(0.01 * t * step, 3), mana=10 * t + step, mana_level=t, goldpop_prop=round(0.01 * t, 3))
    else:
        element = ["fire", "ice", "poison", "lightening"][i % 4]
        row[element + "_damage"] = 3 * t + step
        row[element + "_rest_prop"] = round(0.02 * t, 3)
        row.update(attackspeed=round(0.05 * t, 3), damage_level=t)
    if t >= 3:
        row["bloodsteal"] = round(0.01 * (t - 2) * (1 + i % 3), 3)
        row["defense_level"] = t - 2
    return [row[c] for c in MAGIC_COLUMNS]


def grade_rows():
    for name in GRADES:
        row = [name]
        for n in range(1, 5):
            row += [MATERIALS[0], 2 * n, MATERIALS[1], n]
        yield row


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    folder = os.path.join(root, "csv")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "Item_Option.csv"), ["introduce", "type", "value"] + CATEGORIES, option_rows())
    write(os.path.join(folder, "magicwepon.csv"), MAGIC_COLUMNS, (magic_row(i) for i in range(MAGIC_ROWS)))
    header = ["name"]
    for n in range(1, 5):
        header += ["grad%d_mat1" % n, "grad%d_mat1_amount" % n, "grad%d_mat2" % n, "grad%d_mat2_amount" % n]
    write(os.path.join(folder, "grade.csv"), header, grade_rows())


if __name__ == "__main__":
    main()
