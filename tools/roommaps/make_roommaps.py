#!/usr/bin/env python3
"""Writes the room maps and the location records of the default content.

Each room is a floor rectangle at y = -1 ringed by walls at y = 0, with the squad's
"Enter" marker near the near edge, a three-cell "Exit" gate in the far wall and a few
rocks and spike traps inside. The location records list, for every room number, the map
made for it (by the GUID that the build's asset-id table derives from the map's path),
so maps and locations always agree. Run it from anywhere after changing the tables
below, then check the written files in; the build does not need it.

    python3 tools/roommaps/make_roommaps.py
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
RESOURCES = os.path.join(ROOT, "content", "Resources")

# Room kinds (RoomSize numbers) with their floor size in cells (x, z) and obstacles (x, z).
ROOM_KINDS = {
    "S": {"size": 1, "w": 9, "d": 11, "rocks": [(2, 4), (6, 6)], "spikes": [(4, 8)]},
    "M": {"size": 2, "w": 11, "d": 15, "rocks": [(2, 5), (8, 5), (5, 10)], "spikes": [(3, 9), (7, 12)]},
    "L": {"size": 3, "w": 13, "d": 19, "rocks": [(3, 5), (9, 5), (6, 9), (2, 13), (10, 13)],
          "spikes": [(6, 6), (4, 11), (8, 11), (6, 15)]},
}

SOFT, HARD = 1, 2
WALKING_EASY, TROLL, BULL, ENEMY_ARCHER, STUMP_BOSS = 8, 64, 512, 4096, 262144

CHAPTER = [
    {"rooms": ["S", "M", "L"], "difficulty": (1.0, 1.3),
     "mobs": {WALKING_EASY: ["Goblin"], ENEMY_ARCHER: ["SkeletonArcher"]}, "bosses": [],
     "enemyTypes": ["Goblin", "Archer"],
     "win": [(SOFT, 100)], "lose": [(SOFT, 20)], "chests": ["Data_Chest_Infos_Wooden"], "chestsLose": []},
    {"rooms": ["S", "M", "M", "L"], "difficulty": (1.2, 1.6),
     "mobs": {WALKING_EASY: ["Goblin"], TROLL: ["Troll"], ENEMY_ARCHER: ["SkeletonArcher"]}, "bosses": [],
     "enemyTypes": ["Goblin", "Archer", "Troll"],
     "win": [(SOFT, 150)], "lose": [(SOFT, 30)], "chests": ["Data_Chest_Infos_Silver"],
     "chestsLose": ["Data_Chest_Infos_Wooden"]},
    {"rooms": ["S", "M", "L", "L", "L"], "difficulty": (1.5, 2.0),
     "mobs": {WALKING_EASY: ["Goblin"], TROLL: ["Troll"], BULL: ["Bull"], ENEMY_ARCHER: ["SkeletonArcher"],
              STUMP_BOSS: ["StumpKing"]},
     "bosses": ["StumpKing"], "enemyTypes": ["Goblin", "Archer", "Troll", "Bull", "Boss"],
     "win": [(SOFT, 250), (HARD, 5)], "lose": [(SOFT, 50)], "chests": ["Data_Chest_Infos_Golden"],
     "chestsLose": ["Data_Chest_Infos_Wooden"]},
]


def fnv1a(text, seed):
    h = seed
    for byte in text.encode("utf-8"):
        h ^= byte
        h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def path_guid(project_path):
    # The same derivation as the build's asset-id table (tools/guidgen).
    return "%016x%016x" % (fnv1a(project_path, 14695981039346656037), fnv1a(project_path, 0x84222325cbf29ce4))


def tile(name, x, y, z, rotation=0):
    return {"name": name, "x": x, "y": y, "z": z, "rotation": rotation}


def room_map(kind, mirror):
    w, d = kind["w"], kind["d"]
    exit_x = w // 2 - 1
    exit_cells = range(exit_x, exit_x + 3)
    flip = (lambda x: w - 1 - x) if mirror else (lambda x: x)
    tiles = []
    for z in range(d):
        for x in range(w):
            tiles.append(tile("Floor", x, -1, z))
    for x in exit_cells:
        tiles.append(tile("Floor", x, -1, d))
    tiles.append(tile("Enter", w // 2, 0, 1))
    tiles.append(tile("Exit", exit_x, 0, d))
    for x, z in kind["rocks"]:
        tiles.append(tile("Rock", flip(x), 0, z))
    for x, z in kind["spikes"]:
        tiles.append(tile("Spikes", flip(x), 0, z))
    for z in range(-1, d + 1):
        tiles.append(tile("Wall", -1, 0, z))
        tiles.append(tile("Wall", w, 0, z))
    for x in range(w):
        tiles.append(tile("Wall", x, 0, -1))
        if x not in exit_cells:
            tiles.append(tile("Wall", x, 0, d))
    return {"version": 1, "size": kind["size"], "tiles": tiles}


def dumps(value, indent=0):
    """JSON with short lists and objects kept on one line."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= 116 or not isinstance(value, (list, dict)) or not value:
        return flat
    pad, inner = " " * indent, " " * (indent + 2)
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + dumps(v, indent + 2) for v in value) + "\n" + pad + "]"
    items = (inner + json.dumps(k) + ": " + dumps(v, indent + 2) for k, v in value.items())
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def write(resource_path, value):
    file = os.path.join(RESOURCES, resource_path + ".json")
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w", encoding="utf-8") as out:
        out.write(dumps(value) + "\n")
    return "content/Resources/" + resource_path + ".json"


# The tutorial's location, played first (chapter 0, level 0): four rooms centred on the
# origin, where the dummy is placed and the mana shower falls (at z = -10 in the third
# room). Their room kinds (TutorialLocation_Room1..4) have spawn patterns of their own,
# whose waves wait for the tutorial's requests.
TUTORIAL_ROOMS = [
    {"size": 51, "w": 9, "d": 11, "z0": -5, "rocks": [], "spikes": []},
    {"size": 52, "w": 11, "d": 15, "z0": -7, "rocks": [(2, 5), (8, 9)], "spikes": []},
    {"size": 53, "w": 13, "d": 19, "z0": -10, "rocks": [(3, 6), (9, 12)], "spikes": []},
    {"size": 54, "w": 13, "d": 19, "z0": -9, "rocks": [(2, 13), (10, 5)], "spikes": []},
]
TUTORIAL_DUMMY, TUTORIAL_BOSS = 32768, 524288
TUTORIAL = {"difficulty": (0.5, 0.5),
            "mobs": {WALKING_EASY: ["Goblin"], ENEMY_ARCHER: ["SkeletonArcher"], TUTORIAL_DUMMY: ["Dummy"],
                     TUTORIAL_BOSS: ["StumpKing"]},
            "enemyTypes": ["Goblin", "Archer", "Boss"],
            "win": [(SOFT, 100)], "lose": [], "chests": ["Data_Chest_Infos_Wooden"], "chestsLose": []}


def centred(room_map_value, kind):
    """The map moved so that the room's centre column runs through x = 0 from z0 on."""
    dx, dz = -(kind["w"] // 2), kind["z0"]
    for t in room_map_value["tiles"]:
        t["x"] += dx
        t["z"] += dz
    return room_map_value


def currencies(pairs):
    return [{"Type": t, "Amount": a} for t, a in pairs]


def location_record(rooms_count, location, maps):
    mobs = sorted(location["mobs"].items())
    return {
        "$type": "Location",
        "levelsCount": rooms_count,
        "startDifficulty": location["difficulty"][0],
        "endDifficulty": location["difficulty"][1],
        "theme": "Forest",
        "mobsIds": {"keysList": [k for k, _ in mobs], "valuesList": [{"mobsIds": v} for _, v in mobs]},
        "bossesIds": location.get("bosses", []),
        "enemyTypes": [{"enemyType": t} for t in location["enemyTypes"]],
        "preinstalledMaps": {"keysList": list(range(1, len(maps) + 1)), "valuesList": maps},
        "rewardsWin": currencies(location["win"]),
        "rewardsLose": currencies(location["lose"]),
        "rewardChests": [{"rewardChest": c} for c in location["chests"]],
        "rewardChestsLose": [{"rewardChest": c} for c in location["chestsLose"]],
        "rewardsSquadWin": [],
        "rewardsSquadLose": [],
    }


def write_tutorial():
    maps = []
    for room, kind in enumerate(TUTORIAL_ROOMS, start=1):
        project_path = write("Data/RoomsData/Maps/TutorialLocation_Room%d" % room,
                             centred(room_map(kind, False), kind))
        maps.append([{"link": {"assetGUID": path_guid(project_path)}, "shouldUsePool": True,
                      "preInstantiateCount": 1}])
    write("Data/LevelsData/Locations/Location_Tutorial", location_record(len(maps), TUTORIAL, maps))


def main():
    write("Data/RoomsData/SpecialMaps/DefaultMap", room_map(ROOM_KINDS["S"], False))
    write_tutorial()
    for number, location in enumerate(CHAPTER, start=1):
        maps = []
        for room, kind in enumerate(location["rooms"], start=1):
            project_path = write("Data/RoomsData/Maps/Location%d_Room%d" % (number, room),
                                 room_map(ROOM_KINDS[kind], room % 2 == 0))
            maps.append([{"link": {"assetGUID": path_guid(project_path)}, "shouldUsePool": True,
                          "preInstantiateCount": 1}])
        write("Data/LevelsData/Locations/Location_%d" % number, location_record(len(location["rooms"]), location, maps))


if __name__ == "__main__":
    main()
