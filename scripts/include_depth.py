#!/usr/bin/env python3
"""Prints the deepest chain of the project's own headers that a file under a folder pulls in.

Reads the includes written from the root ("src/..." or "sim/..."), as every file here names
another, and follows them through headers: the depth of a file is the number of files on its
longest chain, itself included. Prints the deepest chain of each folder given (default: sim).

Run from anywhere: python3 scripts/include_depth.py [--root DIR] [FOLDER...]
"""

import argparse
import functools
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:src|sim)/[^"]+)"')
SOURCE_SUFFIXES = {".h", ".cpp"}


def includes_of(root, relative):
    """The project files `relative` includes, in order (those that exist in the tree)."""
    path = root / relative
    if not path.is_file():
        return []
    found = []
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        match = INCLUDE.match(line)
        if match and (root / match.group(1)).is_file():
            found.append(match.group(1))
    return found


def longest_chains(root):
    """A function giving the longest include chain from a file, as a tuple of paths."""

    @functools.lru_cache(maxsize=None)
    def chain(relative, seen=frozenset()):
        best = ()
        for included in includes_of(root, relative):
            if included in seen:
                continue  # an include guard stops a cycle; so does this
            candidate = chain(included, seen | {relative})
            if len(candidate) > len(best):
                best = candidate
        return (relative,) + best

    return chain


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=ROOT)
    parser.add_argument("folders", nargs="*", default=["sim"])
    args = parser.parse_args()
    root = args.root.resolve()
    chain = longest_chains(root)
    for folder in args.folders:
        files = sorted(p for p in (root / folder).rglob("*") if p.suffix in SOURCE_SUFFIXES)
        if not files:
            print(f"{folder}: no source files")
            return 1
        deepest = max((chain(p.relative_to(root).as_posix()) for p in files), key=len)
        print(f"{folder}: {len(deepest)} files deep")
        for depth, relative in enumerate(deepest, start=1):
            print(f"  {depth:2} {relative}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
