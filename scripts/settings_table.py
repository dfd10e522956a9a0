#!/usr/bin/env python3
"""Writes the README's table of settings from the settings the plugin declares.

The settings are declared once, in src/core/settings.h; the program tarnwick-settings (built with
the project) prints them as JSON, and this script writes the rows between the table's markers in
README.md. make_bad_configs.py reads the same settings through load_settings().

Run from anywhere after a build: python3 scripts/settings_table.py [--settings-tool PATH]
With --check it writes nothing and fails when README.md's table differs (ctest runs it as
readme_settings_current).
"""

import argparse
import json
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
README = ROOT / "README.md"
DEFAULT_TOOL = ROOT / "build" / "tarnwick-settings"
BEGIN = "<!-- settings table: written by scripts/settings_table.py from src/core/settings.h -->"
END = "<!-- end of settings table -->"


def add_tool_argument(parser):
    parser.add_argument("--settings-tool", type=pathlib.Path, default=DEFAULT_TOOL,
                        help="the tarnwick-settings program of a build (default: %(default)s)")


def load_declarations(tool):
    """What tarnwick-settings prints: the settings, and the exit statuses (exit_status_table.py)."""
    if not tool.is_file():
        sys.exit(f"no {tool}: build the project first (make build), or pass --settings-tool")
    result = subprocess.run([str(tool)], capture_output=True, check=False)
    if result.returncode != 0:
        sys.exit(f"{tool} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
    return json.loads(result.stdout)


def load_settings(tool):
    """Every setting as tarnwick-settings prints it: key, group, type, default, about."""
    return load_declarations(tool)["settings"]


def keys_to_check(settings):
    """(key, group, type) of every key a read looks up, in the order of the settings: a group is
    a key of the top level of type "object", where its first setting stands."""
    keys = []
    groups = set()
    for setting in settings:
        group = setting["group"]
        if group is not None and group not in groups:
            groups.add(group)
            keys.append((group, None, "object"))
        keys.append((setting["key"], group, setting["type"]))
    return keys


def name(setting):
    group = setting["group"]
    return f"{group}.{setting['key']}" if group else setting["key"]


def shown_default(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (list, dict)):
        return f"`{json.dumps(value)}`"
    return json.dumps(value)


def table(settings):
    lines = [BEGIN, "| key | type | default | meaning |", "|---|---|---|---|"]
    for setting in settings:
        lines.append(f"| `{name(setting)}` | {setting['type']} | {shown_default(setting['default'])}"
                     f" | {setting['about']} |")
    lines.append(END)
    return "\n".join(lines)


def readme_with_table(text, settings):
    begin = text.find(BEGIN)
    end = text.find(END)
    if begin < 0 or end < begin:
        sys.exit(f"README.md has no settings table between {BEGIN!r} and {END!r}")
    return text[:begin] + table(settings) + text[end + len(END):]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_tool_argument(parser)
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when README.md's table differs")
    args = parser.parse_args()
    text = README.read_text(encoding="utf-8")
    wanted = readme_with_table(text, load_settings(args.settings_tool))
    if args.check:
        if wanted != text:
            print("README.md's settings table differs from src/core/settings.h: run "
                  "python3 scripts/settings_table.py and commit README.md")
            return 1
        print("README.md's settings table matches src/core/settings.h")
        return 0
    if wanted != text:
        README.write_text(wanted, encoding="utf-8")
        print("README.md: settings table written")
    else:
        print("README.md: settings table already current")
    return 0


if __name__ == "__main__":
    sys.exit(main())
