#!/usr/bin/env python3
"""Fails on an #include that crosses a layer the wrong way, or a sim/ file outside its namespace.

The layers point one way: src/host <- src/core <- src/timer <- src/culling, src/breeding <-
src/plugin (the composition root), and sim/ over all of src/ but the root. Inside sim/ they point
one way too: the simulated platform, game and the shared text room at the bottom, the simulated
host over them, then tarnwick-sim's rooms: session, rcon and check <- report <- scenario <- server
(the commands) <- web (the check in a browser page). Allowed: an include of the file's own layer
or of a layer below it. Refused: anything in src/ including sim/; an include of a higher layer;
peers (the same rank) including each other; anything but plugin itself including plugin. A folder
of src/ or sim/ missing from LAYERS is an error too, so that a new one is placed before it is used.

Only includes written from the root ("src/..." or "sim/...") are read: that is how every file
here names another.

It also fails when a file of sim/ opens a namespace that is not its folder's (NAMESPACES), so that
a name shows its room: each room of tarnwick-sim is `sim::<folder>` (and namespaces inside it), the
simulated game and host are `sim` itself, the root every room sees.

Run from anywhere: python3 scripts/check_layers.py [--root DIR]
(ctest runs it as include_layers; tests/check_layers_test.py checks it on a fixture tree.)
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Rank of each layer: a file may include its own layer and those of lower rank. Two layers of the
# same rank are peers and must not include each other.
LAYERS = {
    "src/host": 0,
    "src/core": 1,
    "src/timer": 2,
    "src/culling": 3,
    "src/breeding": 3,
    "src/plugin": 4,
    # The simulation, over all of src/ but the composition root.
    "sim/platform": 5,
    "sim/game": 5,
    "sim/text": 5,
    "sim/host": 6,
    "sim/catalog": 6,
    # tarnwick-sim's rooms.
    "sim/session": 7,
    "sim/rcon": 7,
    "sim/check": 7,
    "sim/report": 8,
    "sim/scenario": 9,
    "sim/server": 10,
    # The check in a browser page: the check and the classes command, compiled for the page.
    "sim/web": 11,
}
# The namespaces the files of each folder of sim/ may open (a room's own may hold namespaces of its
# own: sim::check::entry_text). The simulated game and host are the root, `sim`; the host also
# defines the services the plugin imports, in the plugin's and the host's namespaces.
SIM_ROOT = "sim"
NAMESPACES = {
    "sim/platform": ("sim::platform",),
    "sim/game": (SIM_ROOT,),
    "sim/text": ("sim::text",),
    "sim/host": (SIM_ROOT, "ArkApi", "Tools", "tarnwick::platform", "tarnwick::probe"),
    "sim/catalog": ("sim::catalog",),
    "sim/session": ("sim::session",),
    "sim/rcon": ("sim::rcon",),
    "sim/check": ("sim::check",),
    "sim/report": ("sim::report",),
    "sim/scenario": ("sim::scenario",),
    "sim/server": ("sim::server",),
    "sim/web": ("sim::web",),
}
# A named namespace opened: `namespace sim::report {` (not an anonymous one, not an alias).
NAMESPACE = re.compile(r"^\s*namespace\s+([A-Za-z_][\w:]*)\s*\{")
# Nothing outside the composition root includes it, not even sim/.
ROOT_LAYER = "src/plugin"
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".in"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:src|sim)/[^"]+)"')


def layer_of(relative_path):
    """The layer of a path written from the root ('src/core/x.h' -> 'src/core'), or None."""
    parts = pathlib.PurePosixPath(relative_path).parts
    if parts[0] in ("src", "sim") and len(parts) > 2:
        name = parts[0] + "/" + parts[1]
        return name if name in LAYERS else None
    return None


def wrong_way(source, target):
    """Why an include from layer `source` of layer `target` is refused, or None when it is fine."""
    if source == target:
        return None
    if target == ROOT_LAYER:
        return "only the composition root includes src/plugin"
    if target.startswith("sim/") and source.startswith("src/"):
        return "src/ never includes sim/"
    if LAYERS[target] > LAYERS[source]:
        return "a lower layer includes a higher one"
    if LAYERS[target] == LAYERS[source]:
        return "peer layers include each other"
    return None


def wrong_namespace(layer, namespace):
    """Why a file of `layer` may not open `namespace`, or None when it may."""
    allowed = NAMESPACES.get(layer)
    if allowed is None:
        return f"{layer} has no namespace (add its folder to NAMESPACES in scripts/check_layers.py)"
    if namespace in allowed or any(namespace.startswith(name + "::") for name in allowed
                                   if name != SIM_ROOT):
        return None
    return f"{layer} opens {' or '.join(allowed)}"


def check(root):
    """Returns (files read, includes read, namespaces opened in sim/, problems), each problem one
    line of text."""
    files = includes = namespaces = 0
    problems = []
    for top in ("src", "sim"):
        for path in sorted((root / top).rglob("*")):
            if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
                continue
            relative = path.relative_to(root).as_posix()
            source = layer_of(relative)
            if source is None:
                problems.append(f"{relative}: in no layer (add its folder to LAYERS in "
                                f"scripts/check_layers.py)")
                continue
            files += 1
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, start=1):
                opened = NAMESPACE.match(line) if relative.startswith("sim/") else None
                if opened:
                    namespaces += 1
                    reason = wrong_namespace(source, opened.group(1))
                    if reason:
                        problems.append(f"{relative}:{number}: namespace {opened.group(1)} "
                                        f"({reason})")
                match = INCLUDE.match(line)
                if not match:
                    continue
                includes += 1
                included = match.group(1)
                target = layer_of(included)
                if target is None:
                    problems.append(f"{relative}:{number}: includes \"{included}\", in no layer")
                    continue
                reason = wrong_way(source, target)
                if reason:
                    problems.append(f"{relative}:{number}: {source} -> {target}: "
                                    f"#include \"{included}\" ({reason})")
    return files, includes, namespaces, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=ROOT,
                        help="the tree holding src/ and sim/ (default: this repository)")
    args = parser.parse_args()
    files, includes, namespaces, problems = check(args.root.resolve())
    for problem in problems:
        print(problem)
    if problems:
        print(f"include layers: {len(problems)} wrong edge(s) or namespace(s) in {files} files")
        return 1
    if files == 0:
        print(f"include layers: no source files under {args.root}")
        return 1
    print(f"include layers: {files} files, {includes} includes, every edge points down; "
          f"{namespaces} namespaces opened in sim/, each its folder's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
