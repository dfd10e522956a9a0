#!/usr/bin/env python3
"""Runs scenarios through tarnwick-sim and keeps what each run printed and wrote, with the few parts
that differ from run to run taken out, so that two builds can be compared with `diff -r`: the
summary (the "Wall time" line, the real-clock stamps of log lines and the run's scratch folder
masked), the JSON report (wall time and the real-clock stamps of
log lines dropped, keys sorted), the page, and the exit status. A change that must not alter
behaviour shows no difference between the snapshot before it and the one after.

usage: report_snapshot.py --sim PATH --out DIR SCENARIO...
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

IGNORED = {"wall_time_seconds", "written"}
WALL_TIME = re.compile(r"^Wall time: .*$", re.MULTILINE)
# The real-clock stamp of the plugin's and the host's log lines: "12/17/26 17:23".
LOG_STAMP = re.compile(r"\b\d\d/\d\d/\d\d \d\d:\d\d\b")


def strip(value):
    if isinstance(value, dict):
        return {k: strip(v) for k, v in value.items() if k not in IGNORED}
    if isinstance(value, list):
        return [strip(v) for v in value]
    return value


def snapshot(sim, scenario, out_dir):
    name = os.path.splitext(os.path.basename(scenario))[0]
    with tempfile.TemporaryDirectory() as scratch:
        report = os.path.join(scratch, "report.json")
        page = os.path.join(scratch, "page.html")
        server = os.path.join(scratch, "server")
        run = subprocess.run([sim, "run", scenario, "--server-dir", server, "--report", report,
                              "--html", page], capture_output=True, check=False)
        summary = WALL_TIME.sub("Wall time: (masked)", run.stdout.decode("utf-8", "replace"))
        summary = LOG_STAMP.sub("MM/DD/YY hh:mm", summary).replace(scratch, "SCRATCH")
        with open(os.path.join(out_dir, name + ".summary.txt"), "w", encoding="utf-8") as f:
            f.write(summary)
            f.write("\n--- standard error ---\n" + run.stderr.decode("utf-8", "replace"))
            f.write("\n--- exit status: %d\n" % run.returncode)
        if os.path.exists(report):
            with open(report, encoding="utf-8") as f:
                document = json.loads(f.read().replace(json.dumps(scratch)[1:-1], "SCRATCH"))
                document = strip(document)
            with open(os.path.join(out_dir, name + ".report.json"), "w", encoding="utf-8") as f:
                json.dump(document, f, indent=1, sort_keys=True, ensure_ascii=False)
        if os.path.exists(page):
            with open(page, "rb") as f:
                text = f.read().replace(scratch.encode(), b"SCRATCH")
            with open(os.path.join(out_dir, name + ".html"), "wb") as f:
                f.write(text)
    return run.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sim", required=True, help="the tarnwick-sim to run")
    parser.add_argument("--out", required=True, help="folder for the snapshot (made if missing)")
    parser.add_argument("scenarios", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for scenario in args.scenarios:
        status = snapshot(args.sim, scenario, args.out)
        print("%s: exit %d" % (scenario, status))
    return 0


if __name__ == "__main__":
    sys.exit(main())
