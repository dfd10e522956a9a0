#!/usr/bin/env python3
"""Runs each scenario through the Linux tarnwick-sim and the Windows one (under wine) and checks
that both reports agree on everything the scenario decides: creatures, matings, chat, RCON
replies, log lines, config checks, per-class counts, series over time, allocator, and the exit
status. Only the wall time and the real-clock stamps of log lines ("written") may differ. The
HTML pages of both runs (--html) must be the same text.

usage: compare_sim_reports.py --source DIR --linux-sim PATH --wine-env PATH --prefix DIR
                              --windows-sim PATH SCENARIO...
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

IGNORED = {"wall_time_seconds", "written"}


def strip(value):
    if isinstance(value, dict):
        return {k: strip(v) for k, v in value.items() if k not in IGNORED}
    if isinstance(value, list):
        return [strip(v) for v in value]
    return value


# The Windows loader's error text names the library, in the run's temporary folder:
# "... failure (C:\\users\\...\\Tarnwick.dll)". The Linux loader's does not. (The page may break
# the line after the dot: "Tarnwick.<wbr>dll".)
LIBRARY_PATH = re.compile(r" \([A-Za-z]:\\[^()]*\.(?:<wbr>)?dll\)")


def without_library_path(value):
    if isinstance(value, dict):
        return {k: without_library_path(v) for k, v in value.items()}
    if isinstance(value, list):
        return [without_library_path(v) for v in value]
    return LIBRARY_PATH.sub("", value) if isinstance(value, str) else value


def first_difference(a, b, path=""):
    if type(a) is not type(b):
        return path or "/"
    if isinstance(a, dict):
        for key in sorted(set(a) | set(b)):
            if key not in a or key not in b:
                return f"{path}/{key}"
            found = first_difference(a[key], b[key], f"{path}/{key}")
            if found:
                return found
        return None
    if isinstance(a, list):
        for i, (x, y) in enumerate(zip(a, b)):
            found = first_difference(x, y, f"{path}/{i}")
            if found:
                return found
        return None if len(a) == len(b) else f"{path} (length {len(a)} vs {len(b)})"
    return None if a == b else path or "/"


# Exit statuses of a run that wrote its report: 0, or 3 when the plugin did not load.
REPORTED = {0, 3}


def run(command, source, report, page):
    done = subprocess.run(command + ["--report", report, "--html", page], cwd=source,
                          capture_output=True, text=True, timeout=120)
    if done.returncode not in REPORTED:
        sys.exit(f"FAILED ({done.returncode}): {' '.join(command)}\n{done.stdout}{done.stderr}")
    with open(report, encoding="utf-8") as f, open(page, encoding="utf-8") as p:
        return done.returncode, json.load(f), p.read()


def first_different_line(a, b):
    for number, (x, y) in enumerate(zip(a.splitlines(), b.splitlines()), 1):
        if x != y:
            return f"line {number}:\n  linux:   {x[:300]}\n  windows: {y[:300]}"
    return None if a == b else "the length"


def main():
    parser = argparse.ArgumentParser()
    for option in ("--source", "--linux-sim", "--wine-env", "--prefix", "--windows-sim"):
        parser.add_argument(option, required=True)
    parser.add_argument("scenarios", nargs="+")
    args = parser.parse_args()
    if not os.path.exists(args.linux_sim):
        sys.exit(f"no Linux tarnwick-sim at {args.linux_sim}: build it first (make test-linux), "
                 "or point TW_LINUX_SIM at one")
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for scenario in args.scenarios:
            linux_status, linux, linux_page = run(
                [args.linux_sim, "run", scenario], args.source,
                os.path.join(scratch, "linux.json"), os.path.join(scratch, "linux.html"))
            windows_status, windows, windows_page = run(
                [args.wine_env, args.prefix, "--", args.windows_sim, "run", scenario],
                args.source, os.path.join(scratch, "windows.json"),
                os.path.join(scratch, "windows.html"))
            linux, windows = strip(linux), without_library_path(strip(windows))
            difference = first_difference(linux, windows)
            if not difference and linux_status != windows_status:
                difference = f"exit status {linux_status} vs {windows_status}"
            if not difference:
                page_difference = first_different_line(
                    linux_page, without_library_path(windows_page))
                if page_difference:
                    difference = f"the HTML page, {page_difference}"
            if difference:
                failures += 1
                print(f"DIFFERENT {scenario}: first at {difference}\n"
                      f"  linux:   {json.dumps(linux)[:2000]}\n  windows: {json.dumps(windows)[:2000]}")
            else:
                print(f"same      {scenario}: {len(linux.get('creatures', []))} creatures, "
                      f"{len(linux.get('matings', []))} matings, "
                      f"{len(linux.get('rcon_replies', []))} RCON replies")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
