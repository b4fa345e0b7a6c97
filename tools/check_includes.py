#!/usr/bin/python3
"""Fails when a source file includes across a boundary the layers do not allow.

Layers: app and tools wire everything; game and sdk build on engine only; engine builds on nothing of ours.
Inside game/ a folder includes its own headers and those of the folders before it in GAME_ORDER.
Usage: tools/check_includes.py [ROOT]   (ROOT defaults to the repository this script lives in)
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Folder of ours -> include prefixes it must never use.
FORBIDDEN = {
    "engine": ["game/", "sdk/", "app/", "tools/", "tests/", "bench/"],
    "sdk": ["game/", "app/", "tools/", "tests/", "bench/", "engine/render/sdl/", "engine/internal/"],
    "game": ["sdk/", "app/", "tools/", "tests/", "bench/", "engine/render/sdl/", "engine/internal/"],
    "tests/game": ["sdk/"],
    "tests/common": ["sdk/"],
}
# The only folders that may include the engine's own internal headers.
INTERNAL_USERS = ["engine/", "tests/engine/"]
# Only the window backend, and what wires or tests it, includes SDL.
SDL_USERS = ["engine/render/sdl/", "app/", "web/", "tests/engine/render/", "bench/"]
GAME_ORDER = ["core", "ui", "board", "combat", "progress", "flow", "scenes"]


def problems_in(root: pathlib.Path, path: pathlib.Path):
    rel = path.relative_to(root).as_posix()
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        quoted, target = m.group(1) == '"', m.group(2)
        where = f"{rel}:{number}: includes {target}"
        if not quoted:
            if target.startswith("SDL") and not any(rel.startswith(u) for u in SDL_USERS):
                yield f"{where}: SDL belongs to engine/render/sdl"
            continue
        for folder, prefixes in FORBIDDEN.items():
            if rel.startswith(folder + "/") and any(target.startswith(p) for p in prefixes):
                yield f"{where}: {folder}/ may not depend on {target.split('/')[0]}/"
        if target.startswith("engine/internal/") and not any(rel.startswith(u) for u in INTERNAL_USERS):
            yield f"{where}: engine/internal/ is the engine's own"
        if rel.startswith("game/") and target.startswith("game/"):
            mine, theirs = rel.split("/")[1], target.split("/")[1]
            if mine not in GAME_ORDER:
                yield f"{rel}: game/{mine}/ is not a known game folder (see game/README.md)"
            elif theirs not in GAME_ORDER:
                yield f"{where}: game/{theirs}/ is not a known game folder"
            elif GAME_ORDER.index(theirs) > GAME_ORDER.index(mine):
                yield f"{where}: game/{mine}/ comes before game/{theirs}/ (see game/README.md)"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
    found = []
    for folder in ["engine", "sdk", "game", "app", "tools", "tests", "bench"]:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                found.extend(problems_in(root, path))
    for p in found:
        print(p)
    if found:
        print(f"{len(found)} forbidden include(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
