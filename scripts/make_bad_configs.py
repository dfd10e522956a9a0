#!/usr/bin/env python3
"""Writes the bad configuration corpus under tests/data/bad_configs/.

Every file is one configuration that a reload must refuse while the previous settings stay in
force. manifest.tsv lists each file with a text that the refusal's log line must carry, so a file
refused for the wrong reason does not pass. The good configuration the corpus is cut from is
written beside it as tests/data/good_config.json.

The keys, their groups and their read types come from the settings the plugin declares
(src/core/settings.h, printed by the tarnwick-settings program of a build); what each read type
accepts and how a refusal names it is the plugin's reading rule, stated here on its own, so a
reader that drifts from it fails the tests that run the corpus.

Run from anywhere after a build: python3 scripts/make_bad_configs.py [--settings-tool PATH]
With --check it writes nothing and fails on any difference between the files and the script
(ctest runs it as bad_config_corpus_current).
"""

import argparse
import json
import pathlib
import shutil
import sys

import settings_table

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "tests" / "data"
OUT = DATA / "bad_configs"

GOOD = """{
  "IntervalToKill": 60,
  "KillEvenIfAdultDino": false,
  "IgnoreDinos": ["Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'"],
  "KillInsteadOfDestroy": true,
  "DroppedEggs": {
    "LimitDroppedEggCount": true,
    "MaxDroppedEggsNearby": 2,
    "CheckForEggsRange": 800.0
  }
}
"""

PARSE_ERROR = "[json.exception.parse_error.101] parse error at line"

# What a value of each JSON type looks like, and the name the refusal gives the type.
SAMPLES = {
    "null": ("null", "null"),
    "boolean": ("true", "boolean"),
    "number": ("7", "number"),
    "string": ('"7"', "string"),
    "array": ('["7"]', "array"),
    "object": ('{"7": 7}', "object"),
}

# What a read of each type accepts: the type a refusal says it wants, the JSON types it takes, and
# the range its numbers must lie in. A group is read as an object.
READ_RULES = {
    "boolean": ("boolean", {"boolean"}, None),
    "integer": ("number", {"number", "boolean"}, "signed 32-bit"),
    "number": ("number", {"number", "boolean"}, "32-bit float"),
    "array of strings": ("array", {"array"}, None),
    "object": ("object", {"object"}, None),
}

# Numbers beyond what a read of each range can give.
BEYOND = {
    "signed 32-bit": [("2pow31", "2147483648"), ("minus_2pow31_minus_1", "-2147483649"),
                      ("2pow32", "4294967296"), ("2pow64", "18446744073709551616"),
                      ("1e10", "1e10"), ("fraction_above", "2147483647.5e1"),
                      ("many_digits", "9" * 40), ("minus_1e20", "-1e20"),
                      ("minus_1e300", "-1e300")],
    "32-bit float": [("1e39", "1e39"), ("minus_1e39", "-1e39"), ("1e300", "1e300")],
}

cases = []  # (file name, bytes, expected text in the refusal)


def add(name, data, expected):
    if isinstance(data, str):
        data = data.encode("utf-8")
    cases.append((name, data, expected))


def with_value(key, group, raw):
    """The good document with `key` (inside `group`, if given) set to the JSON text `raw`."""
    doc = json.loads(GOOD)
    marker = "@@VALUE@@"
    if group:
        doc.setdefault(group, {})[key] = marker
    else:
        doc[key] = marker
    return json.dumps(doc, indent=2).replace('"' + marker + '"', raw)


def where(key, group):
    return f"{group}.{key}" if group else key


def write_cases(settings):
    """Every case: those cut from GOOD, and for each key its refused types and numbers."""
    keys = settings_table.keys_to_check(settings)
    known = {(key, group) for key, group, _ in keys}
    good = json.loads(GOOD)
    for key, value in good.items():
        assert (key, None) in known, f"GOOD sets {key}, which no setting reads"
        for inner in value if isinstance(value, dict) else []:
            assert (inner, key) in known, f"GOOD sets {key}.{inner}, which no setting reads"

    # Truncated at every offset short of the closing brace: each prefix is unfinished JSON.
    end = GOOD.rindex("}")
    for offset in range(end + 1):
        add(f"truncated_{offset:04d}.json", GOOD[:offset], PARSE_ERROR)

    # Every key given every type its read refuses, null included.
    for key, group, read_type in keys:
        wanted, accepted, _ = READ_RULES[read_type]
        for type_name, (raw, shown) in SAMPLES.items():
            if type_name in accepted:
                continue
            add(f"type_{where(key, group)}_{type_name}.json", with_value(key, group, raw),
                f"{where(key, group)}: type must be {wanted}, but is {shown}")

    # Nested wrong types: list elements and the group's own members, deep inside.
    for key, group, read_type in keys:
        if read_type == "array of strings":
            for raw, shown in [("7", "number"), ("null", "null"), ("true", "boolean"),
                               ('["a"]', "array"), ('{"a": "b"}', "object")]:
                add(f"nested_{key}_element_{shown}.json",
                    with_value(key, group, f'["Blueprint\'/Game/A.A\'", {raw}]'),
                    f"{where(key, group)}[1]: type must be string, but is {shown}")
    for key, group, read_type in keys:
        if read_type == "object":
            first = next(inner for inner, outer, _ in keys if outer == key)
            add(f"nested_{key}_array_of_group.json",
                with_value(key, group, f'[{{"{first}": true}}]'),
                f"{key}: type must be object, but is array")

    # Documents that are valid JSON but not an object.
    for type_name, (raw, shown) in SAMPLES.items():
        if type_name != "object":
            add(f"toplevel_{type_name}.json", raw + "\n",
                f"config.json: type must be object, but is {shown}")

    # Numbers beyond what their reads can give, and beyond what the JSON reader can.
    for key, group, read_type in keys:
        _, _, bounds = READ_RULES[read_type]
        if bounds:
            for label, raw in BEYOND[bounds]:
                add(f"huge_{key}_{label}.json", with_value(key, group, raw),
                    f"is outside the {bounds} range")
            add(f"huge_{key}_overflow.json", with_value(key, group, "1e400"), "number overflow")

    # Deep nesting, closed and unclosed.
    for key, group, read_type in keys:
        if read_type == "array of strings":
            add(f"deep_{key}_arrays.json", with_value(key, group, "[" * DEPTH + "]" * DEPTH),
                f"{where(key, group)}[0]: type must be string, but is array")
    for key, group, read_type in keys:
        if read_type == "object":
            first, _, first_type = next(k for k in keys if k[1] == key)
            add(f"deep_{key}_objects.json",
                with_value(first, key, '{"a": ' * DEPTH + "1" + "}" * DEPTH),
                f"{where(first, key)}: type must be {READ_RULES[first_type][0]}, but is object")
    add("deep_toplevel_arrays.json", "[" * DEPTH + "]" * DEPTH, "type must be object, but is array")
    add("deep_unclosed.json", '{"Other": ' + "[" * DEPTH, PARSE_ERROR)
    add("deep_unknown_key_then_bad_type.json",
        '{"Other": ' + "[" * DEPTH + "]" * DEPTH + ', "KillInsteadOfDestroy": "yes"}',
        "KillInsteadOfDestroy: type must be boolean, but is string")

    write_text_cases()


DEPTH = 20000


def write_text_cases():
    """Cases of the text itself: encodings, byte-order marks, blanks and near-JSON."""
    # Invalid UTF-8, in strings (values and keys) and outside them.
    BAD_UTF8 = {
        "lone_continuation": b"\x80",
        "overlong_nul": b"\xc0\x80",
        "overlong_slash": b"\xe0\x80\xaf",
        "surrogate": b"\xed\xa0\x80",
        "beyond_u10ffff": b"\xf4\x90\x80\x80",
        "byte_f5": b"\xf5\x80\x80\x80",
        "byte_ff": b"\xff",
        "cut_sequence": b"\xe2\x82",
        "latin1": b"\xe9",
    }
    good_bytes = GOOD.encode("utf-8")
    ignored_entry = b"Rex_Character_BP'\"]"
    for label, raw in BAD_UTF8.items():
        add(f"utf8_in_value_{label}.json",
            good_bytes.replace(ignored_entry, b"Rex_Character_BP" + raw + b"'\"]"),
            "ill-formed UTF-8 byte")
    for label in ["lone_continuation", "surrogate", "latin1"]:
        add(f"utf8_in_key_{label}.json",
            good_bytes.replace(b'"IntervalToKill"', b'"Interval' + BAD_UTF8[label] + b'ToKill"'),
            "ill-formed UTF-8 byte")
    add("utf8_outside_string.json", good_bytes.replace(b"{\n", b"{\xe9\n", 1), PARSE_ERROR)

    # Byte-order marks where none may stand (one at the very start is fine).
    BOM = b"\xef\xbb\xbf"
    add("bom_twice.json", BOM + BOM + good_bytes, PARSE_ERROR)
    add("bom_after_brace.json", good_bytes.replace(b"{\n", b"{" + BOM + b"\n", 1), PARSE_ERROR)
    add("bom_before_key.json", good_bytes.replace(b'  "KillInsteadOfDestroy"', BOM + b'"KillInsteadOfDestroy"'),
        PARSE_ERROR)
    add("bom_after_colon.json", good_bytes.replace(b'"IntervalToKill": ', b'"IntervalToKill":' + BOM),
        PARSE_ERROR)
    add("bom_after_whitespace.json", b"  \n" + BOM + good_bytes, PARSE_ERROR)
    add("bom_cut.json", b"\xef\xbb" + good_bytes, PARSE_ERROR)
    add("bom_utf16le.json", b"\xff\xfe" + good_bytes, PARSE_ERROR)
    add("bom_utf16_text.json", b"\xff\xfe" + GOOD.encode("utf-16-le"), PARSE_ERROR)
    add("bom_only.json", BOM, PARSE_ERROR)

    # Empty and blank files.
    add("empty.json", b"", PARSE_ERROR)
    add("blank.json", b" \n\t\r\n", PARSE_ERROR)
    add("bom_then_blank.json", BOM + b"\n", PARSE_ERROR)

    # Text that is almost JSON.
    ALMOST = {
        "trailing_comma": GOOD.replace("800.0\n", "800.0,\n"),
        "comment": GOOD.replace("{\n", "{\n  // settings\n", 1),
        "single_quotes": GOOD.replace('"IntervalToKill"', "'IntervalToKill'"),
        "unquoted_key": GOOD.replace('"IntervalToKill"', "IntervalToKill"),
        "nan": GOOD.replace("800.0", "NaN"),
        "infinity": GOOD.replace("800.0", "Infinity"),
        "hex": GOOD.replace("60", "0x3C"),
        "leading_zero": GOOD.replace("60", "060"),
        "plus_sign": GOOD.replace("60", "+60"),
        "missing_colon": GOOD.replace('"IntervalToKill": 60', '"IntervalToKill" 60'),
        "missing_comma": GOOD.replace("60,\n", "60\n"),
        "unpaired_surrogate_escape": GOOD.replace("Rex_Character_BP'\"]", "Rex_Character_BP\\ud800'\"]"),
        "bad_escape": GOOD.replace("Rex_Character_BP'\"]", "Rex_Character_BP\\x'\"]"),
        "raw_tab_in_string": GOOD.replace("Rex_Character_BP'\"]", "Rex_Character_BP\t'\"]"),
        "raw_newline_in_string": GOOD.replace("Rex_Character_BP'\"]", "Rex_Character_BP\n'\"]"),
        "nul_byte": GOOD.replace("60", "6\x000"),
        "true_capitalised": GOOD.replace("false", "False"),
        "closing_bracket_swapped": GOOD.replace("Rex_Character_BP'\"]", "Rex_Character_BP'\"}"),
    }
    for label, text in ALMOST.items():
        add(f"syntax_{label}.json", text, PARSE_ERROR)

    # The same key twice: the last value is the one the document keeps.
    add("duplicate_key_last_wrong.json", GOOD.replace('"IntervalToKill": 60,', '"IntervalToKill": 60,\n  "IntervalToKill": "60",'),
        "IntervalToKill: type must be number, but is string")


def expected_files():
    """Every file the corpus consists of, by path, with its bytes."""
    files = {DATA / "good_config.json": GOOD.encode("utf-8")}
    names = set()
    lines = []
    for name, data, expected in cases:
        assert name not in names, name
        assert "\t" not in expected and "\n" not in expected
        names.add(name)
        files[OUT / name] = data
        lines.append(f"{name}\t{expected}\n")
    files[OUT / "manifest.tsv"] = "".join(lines).encode("utf-8")
    return files


def check(files):
    """Lists every difference between the corpus on disk and what this script writes."""
    problems = []
    for path, data in files.items():
        where = path.relative_to(ROOT)
        if not path.is_file():
            problems.append(f"missing: {where}")
        elif path.read_bytes() != data:
            problems.append(f"differs: {where}")
    if OUT.is_dir():
        for path in sorted(OUT.iterdir()):
            if path not in files:
                problems.append(f"not written by the script: {path.relative_to(ROOT)}")
    else:
        problems.append(f"missing: {OUT.relative_to(ROOT)}/")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} difference(s): run python3 scripts/make_bad_configs.py and commit "
              "tests/data")
        return 1
    print(f"{len(cases)} bad configurations in {OUT.relative_to(ROOT)} match the script")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    settings_table.add_tool_argument(parser)
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when the files on disk differ from the script's")
    args = parser.parse_args()
    write_cases(settings_table.load_settings(args.settings_tool))
    files = expected_files()
    if args.check:
        return check(files)
    if OUT.exists():
        shutil.rmtree(OUT)
    OUT.mkdir(parents=True)
    for path, data in files.items():
        path.write_bytes(data)
    print(f"{len(cases)} bad configurations in {OUT.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
