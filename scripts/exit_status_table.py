#!/usr/bin/env python3
"""Writes the README's table of exit statuses from the statuses tarnwick-sim's commands return.

The statuses are declared once, in sim/server/exit_status.h (a name and a one-line meaning each);
the program tarnwick-settings (built with the project) prints them as JSON, and this script writes
the rows between the table's markers in README.md.

Run from anywhere after a build: python3 scripts/exit_status_table.py [--settings-tool PATH]
With --check it writes nothing and fails when README.md's table differs (ctest runs it as
readme_exit_statuses_current).
"""

import argparse
import sys

from settings_table import README, add_tool_argument, load_declarations

BEGIN = ("<!-- exit status table: written by scripts/exit_status_table.py from "
         "sim/server/exit_status.h -->")
END = "<!-- end of exit status table -->"


def table(statuses):
    lines = [BEGIN, "| status | meaning |", "|---|---|"]
    for status in statuses:
        lines.append(f"| {status['status']} | {status['meaning']} |")
    lines.append(END)
    return "\n".join(lines)


def readme_with_table(text, statuses):
    begin = text.find(BEGIN)
    end = text.find(END)
    if begin < 0 or end < begin:
        sys.exit(f"README.md has no exit status table between {BEGIN!r} and {END!r}")
    return text[:begin] + table(statuses) + text[end + len(END):]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_tool_argument(parser)
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when README.md's table differs")
    args = parser.parse_args()
    text = README.read_text(encoding="utf-8")
    wanted = readme_with_table(text, load_declarations(args.settings_tool)["exit_statuses"])
    if args.check:
        if wanted != text:
            print("README.md's table of exit statuses differs from sim/server/exit_status.h: run "
                  "python3 scripts/exit_status_table.py and commit README.md")
            return 1
        print("README.md's table of exit statuses matches sim/server/exit_status.h")
        return 0
    if wanted != text:
        README.write_text(wanted, encoding="utf-8")
        print("README.md: table of exit statuses written")
    else:
        print("README.md: table of exit statuses already current")
    return 0


if __name__ == "__main__":
    sys.exit(main())
