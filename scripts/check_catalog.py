#!/usr/bin/env python3
"""Checks the catalog of the game's creatures (data/creatures.tsv) and its sources.

Each row of data/creatures.tsv is one creature class of the game: the name the game shows, the
class path the game reports, the official maps it lives on and the ids of the sources (rows of
data/creature_sources.tsv) it was found in. The build compiles the catalog into tarnwick-sim
(scripts/embed_catalog.py) only when this check passes.

What it refuses, each with file and line:
- a row without exactly the four columns, or a header other than the expected one;
- a class path not of the game's form /Game/<folders>/<Asset>.<Asset>_C (each name non-empty,
  no blanks, quotes, control characters or the characters the game keeps out of names; the asset
  and the class the same name but for letter case);
- a class path or a name given twice (names compared without letter case or blanks, the way
  an admin's words are matched to them);
- a map not in MAPS, a map given twice, a row without a map;
- a source id not in data/creature_sources.tsv, a source given twice in a row, a row without one;
- a missing or malformed "# date: YYYY-MM-DD" line;
- a source that no row uses.

Run from anywhere: python3 scripts/check_catalog.py [--catalog FILE] [--sources FILE]
"""

import argparse
import datetime
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CATALOG = ROOT / "data" / "creatures.tsv"
SOURCES = ROOT / "data" / "creature_sources.tsv"

HEADER = ["name", "class_path", "maps", "sources"]
SOURCES_HEADER = ["id", "what", "where"]
MAPS = [
    "The Island", "The Center", "Scorched Earth", "Ragnarok", "Aberration", "Extinction",
    "Valguero", "Genesis: Part 1", "Crystal Isles", "Genesis: Part 2", "Lost Island", "Fjordur",
]
LIST_SEPARATOR = ", "
# One name of the path: no blanks, quotes, control characters, and none of \ : * ? " < > | , .
NAME_PART = r"[^\s'\"`\\:*?<>|,./\x00-\x1f\x7f]+"
CLASS_PATH = re.compile(r"/Game(?:/" + NAME_PART + r")+/(" + NAME_PART + r")\.(" + NAME_PART + r")_C")
DATE = re.compile(r"#\s*date:\s*(\d{4}-\d{2}-\d{2})\s*$")
SOURCE_ID = re.compile(r"[a-z0-9][a-z0-9-]*")


class Catalog:
    def __init__(self):
        self.date = None
        self.rows = []  # (line number, name, class_path, maps list, sources list)


def fold_name(name):
    """A name as an admin's words are matched to it: letter case and blanks aside."""
    return "".join(name.split()).casefold()


def data_lines(path):
    """(line number, text) of each line that is neither blank nor a comment, and the comments."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            yield number, line.rstrip("\n").rstrip("\r")


def read_sources(path, problems):
    ids = {}
    header_seen = False
    for number, line in data_lines(path):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        where = f"{path.name}:{number}"
        if not header_seen:
            header_seen = True
            if cells != SOURCES_HEADER:
                problems.append(f"{where}: the header must be {SOURCES_HEADER}, not {cells}")
            continue
        if len(cells) != len(SOURCES_HEADER) or not all(c.strip() for c in cells):
            problems.append(f"{where}: a source needs {len(SOURCES_HEADER)} non-empty columns")
            continue
        if not SOURCE_ID.fullmatch(cells[0]):
            problems.append(f"{where}: source id {cells[0]!r} is not lower-case letters, digits, -")
        elif cells[0] in ids:
            problems.append(f"{where}: source id {cells[0]!r} also on line {ids[cells[0]]}")
        else:
            ids[cells[0]] = number
    if not header_seen:
        problems.append(f"{path.name}: no header line")
    return ids


def split_list(text):
    return [item for item in text.split(LIST_SEPARATOR)] if text else []


def check_class_path(path):
    """Why `path` is not a class path of the game's form, or None."""
    match = CLASS_PATH.fullmatch(path)
    if not match:
        return "is not of the form /Game/<folders>/<Asset>.<Asset>_C"
    # The engine's names ignore letter case, and the game has one class whose asset and class are
    # spelled differently: /Game/PrimalEarth/Dinos/Megalodon/MEgaMegalodon_Character_BP.
    # MegaMegalodon_Character_BP_C. The row keeps the case the sources give; only a different name
    # is refused.
    if match.group(1).casefold() != match.group(2).casefold():
        return f"names the asset {match.group(1)!r} but the class {match.group(2)!r}_C"
    return None


def check_row(where, cells, source_ids, problems):
    name, class_path, maps_text, sources_text = cells
    if not name.strip() or name != name.strip() or "  " in name:
        problems.append(f"{where}: the name {name!r} is empty or has stray blanks")
    if not name.isprintable():
        problems.append(f"{where}: the name {name!r} holds a control character")
    fault = check_class_path(class_path)
    if fault:
        problems.append(f"{where}: class path {class_path!r} {fault}")
    maps = split_list(maps_text)
    if not maps:
        problems.append(f"{where}: no map")
    for m in maps:
        if m not in MAPS:
            problems.append(f"{where}: unknown map {m!r} (one of: {', '.join(MAPS)})")
    if len(set(maps)) != len(maps):
        problems.append(f"{where}: a map given twice")
    sources = split_list(sources_text)
    if not sources:
        problems.append(f"{where}: no source")
    for s in sources:
        if s not in source_ids:
            problems.append(f"{where}: unknown source {s!r} (not in creature_sources.tsv)")
    if len(set(sources)) != len(sources):
        problems.append(f"{where}: a source given twice")
    return name, class_path, maps, sources


def read_catalog(path, source_ids, problems):
    catalog = Catalog()
    header_seen = False
    names = {}
    paths = {}
    for number, line in data_lines(path):
        where = f"{path.name}:{number}"
        if line.startswith("#"):
            match = DATE.fullmatch(line)
            if match:
                try:
                    datetime.date.fromisoformat(match.group(1))
                except ValueError:
                    problems.append(f"{where}: {match.group(1)} is no date")
                if catalog.date:
                    problems.append(f"{where}: a second date line")
                catalog.date = match.group(1)
            continue
        if not line.strip():
            continue
        cells = line.split("\t")
        if not header_seen:
            header_seen = True
            if cells != HEADER:
                problems.append(f"{where}: the header must be {HEADER}, not {cells}")
            continue
        if len(cells) != len(HEADER):
            problems.append(f"{where}: {len(cells)} columns, not {len(HEADER)} (tab-separated)")
            continue
        name, class_path, maps, sources = check_row(where, cells, source_ids, problems)
        folded = fold_name(name)
        if folded in names:
            problems.append(f"{where}: the name {name!r} is already on line {names[folded]}")
        names.setdefault(folded, number)
        if class_path in paths:
            problems.append(f"{where}: the class path is already on line {paths[class_path]}")
        paths.setdefault(class_path, number)
        catalog.rows.append((number, name, class_path, maps, sources))
    if not header_seen:
        problems.append(f"{path.name}: no header line")
    if not catalog.date:
        problems.append(f"{path.name}: no '# date: YYYY-MM-DD' line")
    return catalog


def check(catalog_path=CATALOG, sources_path=SOURCES):
    """Returns (catalog, problems); the catalog is only complete when there are no problems."""
    problems = []
    source_ids = read_sources(sources_path, problems)
    catalog = read_catalog(catalog_path, source_ids, problems)
    used = {s for row in catalog.rows for s in row[4]}
    for unused in sorted(set(source_ids) - used):
        problems.append(f"{sources_path.name}:{source_ids[unused]}: source {unused!r} is used by no row")
    return catalog, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--catalog", type=pathlib.Path, default=CATALOG)
    parser.add_argument("--sources", type=pathlib.Path, default=SOURCES)
    args = parser.parse_args()
    catalog, problems = check(args.catalog, args.sources)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} problems in the catalog", file=sys.stderr)
        return 1
    confirmed = sum(1 for row in catalog.rows if len(row[4]) >= 2)
    print(f"{len(catalog.rows)} creatures, {confirmed} confirmed by two sources or more, "
          f"dated {catalog.date}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
