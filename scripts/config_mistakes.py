#!/usr/bin/env python3
"""Writes docs/config_mistakes.md: what `tarnwick-sim check` says to each config mistake of
tests/data/config_mistakes.json, and what the entries it offers do.

For each case: the file is checked (`check --json`); each IgnoreDinos entry the check offers is
put alone in a config and checked again, with --strict; and where entries are offered,
`preview` plays the mistaken file and then the offered entries, showing what becomes of a wild
baby of each creature meant: culled with the mistake, spared with the entry offered.

Run from anywhere after a build: python3 scripts/config_mistakes.py [--sim PATH]
With --check it writes nothing and fails when docs/config_mistakes.md differs (ctest runs it as
config_mistakes_current). To add a mistake: add it to tests/data/config_mistakes.json (its text,
or its bytes in hexadecimal for a file that is not UTF-8), run this script, read the new row.
"""

import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CASES = ROOT / "tests" / "data" / "config_mistakes.json"
DOC = ROOT / "docs" / "config_mistakes.md"
DEFAULT_SIM = ROOT / "build" / "tarnwick-sim"

INTRO = """# What `check` says to common config mistakes

Each row is one small config.json given to `tarnwick-sim check` (the output below is the
program's own: the verdict, the plugin's log line for a file it cannot read, what a file the
plugin loads but would refuse on reload stops and what goes on, the problems with what to write,
the warnings and the notes; the line on a file the plugin cannot read at all is left out).
The next column takes each IgnoreDinos entry the check offers, puts it alone in `IgnoreDinos`,
and checks that file again, with and without `--strict`. The last column plays the mistaken
file with `tarnwick-sim preview`, whose world holds a wild baby of every creature the file names,
and then the offered entries: with the mistake the creature is culled, with the entry it is
spared. Rows marked "(issue)" are mistakes a new admin made with the README and `--help` alone;
the others are mistakes of the same kind found while building the check.

This page is written by `scripts/config_mistakes.py` from `tests/data/config_mistakes.json` (the
ctest `config_mistakes_current` fails when it is out of date). `config_lint_tests` holds the same
promise for a larger table of entries; `sim_cli_tests` holds the warnings and hints as a table of
files; `preview_tests` holds what the preview's world spares.

| mistake | file | `check` says | exit | offered entries, checked again | `preview`: a wild baby of the creature meant |
|---|---|---|---|---|---|
"""


def run(sim, args, cwd):
    result = subprocess.run([str(sim)] + args, capture_output=True, cwd=cwd, check=False)
    return result.returncode, result.stdout.decode("utf-8", errors="replace")


def code(text):
    """`text` as a code span of a table cell: line ends as ⏎, the | escaped."""
    text = text.replace("\r\n", "⏎ ").replace("\n", "⏎ ").replace("|", "\\|")
    fence = "``" if "`" in text else "`"
    pad = " " if "`" in text else ""
    return f"{fence}{pad}{text}{pad}{fence}"


def said(entry):
    """The check's lines for one file, as table cell text."""
    lines = [entry["verdict_line"]]
    if entry["verdict"] == "refused" and entry.get("hint") is not None or (
            entry["verdict"] == "refused" and not entry["problems"]):
        lines.append("the plugin logs: " + (entry.get("reason") or ""))
    lines += entry["consequences"]
    lines += ["problem: " + p + ("; " + a if a else "")
              for p, a in zip(entry["problems"], entry["advice"])]
    lines += ["warning: " + w for w in entry["warnings"]]
    lines += ["note: " + n for n in entry["notes"]]
    return "<br>".join(code(line) for line in lines)


def file_cell(case):
    if "bytes_hex" in case:
        return code("(bytes) " + repr(bytes.fromhex(case["bytes_hex"])[:40]))
    return code(case["text"])


def write(folder, name, data):
    path = folder / name
    path.write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))
    return str(path)


def recheck(sim, folder, offered):
    """Each offered entry alone, checked again: what it gets, with and without --strict."""
    results = []
    for i, entry in enumerate(offered):
        path = write(folder, f"offered{i}.json", json.dumps({"IgnoreDinos": [entry]}))
        status, out = run(sim, ["check", "--json", path], folder)
        strict, _ = run(sim, ["check", "--strict", path], folder)
        checked = json.loads(out)["files"][0]
        clean = not checked["warnings"] and checked["verdict"] == "accepted"
        results.append(f"exit {status}, {'no warnings' if clean else checked['verdict_line']}; "
                       f"`--strict` exit {strict}")
    return results


def wild_babies(sim, folder, config_path, name):
    """The report of `preview` on the config: each wild baby's state, by its creature's label."""
    report = folder / f"{name}.report.json"
    run(sim, ["preview", config_path, "--report", str(report)], folder)
    creatures = json.loads(report.read_text(encoding="utf-8"))["creatures"]
    return {key[:-len(": wild baby")]: value for key, value in creatures.items()
            if key.endswith(": wild baby")}


def fate(creature):
    if creature is None:
        return "not in the world"
    if creature["state"] == "alive":
        return "alive at the end"
    return f"culled at {creature['at']} s"


def previewed(sim, folder, case_path, offered, labels):
    """What a wild baby of each creature meant becomes with the mistake, and with the entries."""
    before = wild_babies(sim, folder, case_path, "mistake")
    mended = write(folder, "mended.json", json.dumps({"IgnoreDinos": offered}))
    after = wild_babies(sim, folder, mended, "mended")
    return "<br>".join(f"{label}: {fate(before.get(label))} with the mistake, "
                       f"{fate(after.get(label))} with the entry offered" for label in labels)


def labels_of(sim, folder, offered):
    """The catalog's names of the creatures the offered entries spare (a mod's: its asset)."""
    _, out = run(sim, ["classes", "--json"], folder)
    names = {c["ignore_entry"]: c["name"] for c in json.loads(out)["creatures"]}
    return [names.get(entry, entry.rsplit(".", 1)[-1].rstrip("'")) for entry in offered]


def row(sim, case):
    with tempfile.TemporaryDirectory(prefix="tarnwick-mistakes-") as scratch:
        folder = pathlib.Path(scratch)
        data = bytes.fromhex(case["bytes_hex"]) if "bytes_hex" in case else case["text"]
        path = write(folder, "config.json", data)
        status, out = run(sim, ["check", "--json", path], folder)
        entry = json.loads(out)["files"][0]
        offered = entry.get("offered", [])
        if offered:
            checked = "<br>".join(f"{code(o)}: {r}" for o, r in
                                  zip(offered, recheck(sim, folder, offered)))
            shown = previewed(sim, folder, path, offered, labels_of(sim, folder, offered))
        elif entry["verdict"] == "refused" and entry["problems"]:
            checked, shown = "— (the problem says what to write)", "—"
        elif entry["verdict"] == "refused":
            checked, shown = "— (a hint where the mistake is)", "—"
        elif any("IgnoreDinos" in w for w in entry["warnings"]):
            checked, shown = "none offered: nothing to derive it from; the warning says where " \
                             "to find the path", "—"
        elif not entry["warnings"] and entry["notes"]:
            checked, shown = "— (the note says what to write)", "—"
        else:
            checked, shown = "— (the warning says what to write)", "—"
    mistake = case["mistake"] + (" (issue)" if case.get("found") == "an admin" else "")
    return f"| {mistake} | {file_cell(case)} | {said(entry)} | {status} | {checked} | {shown} |\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", type=pathlib.Path, default=DEFAULT_SIM)
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when the page is out of date")
    args = parser.parse_args()
    if not args.sim.is_file():
        sys.exit(f"no {args.sim}: build the project first (make build), or pass --sim")
    cases = json.loads(CASES.read_text(encoding="utf-8"))
    page = INTRO + "".join(row(args.sim.resolve(), case) for case in cases)
    if args.check:
        if DOC.read_text(encoding="utf-8") != page:
            sys.exit(f"{DOC.relative_to(ROOT)} is out of date: run scripts/config_mistakes.py")
        return 0
    DOC.write_text(page, encoding="utf-8")
    print(f"wrote {DOC.relative_to(ROOT)}: {len(cases)} mistakes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
