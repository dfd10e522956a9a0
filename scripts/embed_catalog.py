#!/usr/bin/env python3
"""Writes the C++ source that compiles the creature catalog into tarnwick-sim.

Runs scripts/check_catalog.py's check first: a catalog that fails it fails the build, with the
check's problems on standard error. The output defines sim::catalog::CatalogText() and
SourcesText() (sim/catalog/catalog_text.h) as the files' text, unchanged.

Usage (the build runs it): python3 scripts/embed_catalog.py OUTPUT.cpp [--catalog F] [--sources F]
"""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_catalog  # noqa: E402


def raw_literal(text):
    """A C++ raw string literal holding `text`, with a delimiter the text does not contain."""
    for n in range(100):
        delimiter = f"tsv{n}"
        if f"){delimiter}\"" not in text:
            return f'R"{delimiter}({text}){delimiter}"'
    raise SystemExit("no raw string delimiter fits the catalog's text")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output", type=pathlib.Path)
    parser.add_argument("--catalog", type=pathlib.Path, default=check_catalog.CATALOG)
    parser.add_argument("--sources", type=pathlib.Path, default=check_catalog.SOURCES)
    args = parser.parse_args()
    _, problems = check_catalog.check(args.catalog, args.sources)
    if problems:
        for problem in problems:
            print(f"{problem}", file=sys.stderr)
        print(f"the creature catalog fails its check ({len(problems)} problems): "
              f"python3 scripts/check_catalog.py", file=sys.stderr)
        return 1
    catalog = args.catalog.read_text(encoding="utf-8")
    sources = args.sources.read_text(encoding="utf-8")
    source = (
        "// Written by scripts/embed_catalog.py from data/creatures.tsv and\n"
        "// data/creature_sources.tsv. Do not edit.\n"
        '#include "sim/catalog/catalog_text.h"\n\n'
        "namespace sim::catalog {\n\n"
        f"std::string_view CatalogText() {{\n  return {raw_literal(catalog)};\n}}\n\n"
        f"std::string_view SourcesText() {{\n  return {raw_literal(sources)};\n}}\n\n"
        "}  // namespace sim::catalog\n")
    args.output.parent.mkdir(parents=True, exist_ok=True)
    if not args.output.exists() or args.output.read_text(encoding="utf-8") != source:
        args.output.write_text(source, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
