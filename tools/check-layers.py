#!/usr/bin/env python3
"""The layering check (run by ctest): every floor includes and links only itself and the
floors below it, so a higher floor can change without the lower ones noticing.

    engine <- framework <- platform, modules <- meta <- game <- ui <- devtools <- composition <- app

app/, tests/, bench/ and tools/ may use everything and are not checked. A lower floor that
must call a higher one declares the contract beside its callers. Each breach is printed as
"file:line: rule" and the check fails.

    tools/check-layers.py [repository root]
"""
import os
import re
import sys

BELOW = {
    "engine": [],
    "framework": ["engine"],
    "platform": ["engine", "framework"],
    "modules": ["engine", "framework"],
    "meta": ["engine", "framework", "platform", "modules"],
    "game": ["engine", "framework", "platform", "modules", "meta"],
    "ui": ["engine", "framework", "platform", "modules", "meta", "game"],
    "devtools": ["engine", "framework", "platform", "modules", "meta", "game", "ui"],
    "composition": ["engine", "framework", "platform", "modules", "meta", "game", "ui", "devtools"],
}
SOURCES = (".h", ".hpp", ".cpp", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# A library target is named after its floor: engine_core, game_flow, ui_menu_screens, ...
TARGET = re.compile(r"\b(" + "|".join(BELOW) + r")_\w+")
LINKS = re.compile(r"\b(brim_module|target_link_libraries)\s*\(")


def rule(floor):
    allowed = ", ".join(f + "/" for f in BELOW[floor]) or "nothing else"
    return f"{floor}/ may use {allowed} besides itself"


def check_includes(root, floor, path, out):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            top = m.group(1).split("/", 1)[0]
            if top in BELOW and top != floor and top not in BELOW[floor]:
                out.append(f'{os.path.relpath(path, root)}:{number}: {floor}/ includes {top}/ ("{m.group(1)}"): '
                           + rule(floor))


def check_links(root, floor, path, out):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    depth = 0
    for number, line in enumerate(lines, 1):
        code = line.split("#", 1)[0]
        if depth == 0:
            m = LINKS.search(code)
            if not m:
                continue
            code = code[m.end():]
            depth = 1
            # The first word names the target being defined or linked.
            code = re.sub(r"^\s*\S+", "", code, count=1)
        for t in TARGET.finditer(code):
            top = t.group(1)
            if top != floor and top not in BELOW[floor]:
                out.append(f"{os.path.relpath(path, root)}:{number}: a {floor}/ library links {t.group(0)}: "
                           + rule(floor))
        depth += code.count("(") - code.count(")")
        depth = max(depth, 0)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    breaches = []
    for floor in BELOW:
        for folder, _, files in os.walk(os.path.join(root, floor)):
            for name in sorted(files):
                path = os.path.join(folder, name)
                if name.endswith(SOURCES):
                    check_includes(root, floor, path, breaches)
                elif name == "CMakeLists.txt":
                    check_links(root, floor, path, breaches)
    for breach in breaches:
        print(breach)
    if breaches:
        print(f"check-layers: {len(breaches)} breach(es) of the layering")
        return 1
    print("check-layers: every floor uses only itself and the floors below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
