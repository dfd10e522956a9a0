#!/usr/bin/env python3
"""The catalog check (scripts/check_catalog.py) on small catalogs, and on the one in data/.

A two-row catalog with its two sources passes. Each case changes one thing in it; the check must
then fail with exit 1, naming the line and the fault. The catalog in data/ must pass as it is.

Run from anywhere: python3 tests/check_catalog_test.py
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
CHECKER = ROOT / "scripts" / "check_catalog.py"

SOURCES = "id\twhat\twhere\nlista\ta list\tfile a\nlistb\tanother list\tfile b\n"
HEADER = "# date: 2026-01-02\nname\tclass_path\tmaps\tsources\n"
REX = ("Rex\t/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP_C"
       "\tThe Island\tlista, listb\n")
DODO = ("Dodo\t/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C"
        "\tThe Island\tlistb\n")
GOOD = HEADER + REX + DODO

# (what the case is, catalog text, a part of the message the check must give)
FAULTS = [
    ("asset and class differ", GOOD.replace("Dodo_Character_BP_C", "Rex_Character_BP_C"),
     "names the asset 'Dodo_Character_BP' but the class 'Rex_Character_BP'_C"),
    ("no _C", GOOD.replace("Dodo_Character_BP_C", "Dodo_Character_BP"), "is not of the form"),
    ("not under /Game", GOOD.replace("/Game/PrimalEarth/Dinos/Dodo", "/Dinos/Dodo"),
     "is not of the form"),
    ("a blank in the path", GOOD.replace("Dinos/Dodo/", "Dinos/Do do/"), "is not of the form"),
    ("the Blueprint'...' wrapper",
     GOOD.replace("/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C",
                  "Blueprint'/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP'"),
     "is not of the form"),
    ("a name twice, another case and blank", GOOD.replace("Dodo\t", "R ex\t"),
     "the name 'R ex' is already on line 3"),
    ("a path twice", GOOD + DODO.replace("Dodo\t", "Dodo (again)\t"),
     "the class path is already on line 4"),
    ("three columns", GOOD.replace("\tThe Island\tlistb", "\tThe Island"), "3 columns, not 4"),
    ("an unknown map", GOOD.replace("The Island\tlistb", "Isla\tlistb"), "unknown map 'Isla'"),
    ("a map twice", GOOD.replace("The Island\tlistb", "The Island, The Island\tlistb"),
     "a map given twice"),
    ("no map", GOOD.replace("The Island\tlistb", "\tlistb"), "no map"),
    ("an unknown source", GOOD.replace("\tlistb\n", "\tlistc\n"), "unknown source 'listc'"),
    ("a source twice", GOOD.replace("\tlistb\n", "\tlistb, listb\n"), "a source given twice"),
    ("a source no row uses", HEADER + DODO, "source 'lista' is used by no row"),
    ("no date line", GOOD.replace("# date: 2026-01-02\n", ""), "no '# date: YYYY-MM-DD' line"),
    ("a date that is none", GOOD.replace("2026-01-02", "2026-02-30"), "2026-02-30 is no date"),
    ("a wrong header", GOOD.replace("class_path\tmaps", "path\tmaps"), "the header must be"),
    ("stray blanks in a name", GOOD.replace("Dodo\t", "Dodo \t"), "has stray blanks"),
]


def run_check(catalog_text, sources_text=SOURCES):
    with tempfile.TemporaryDirectory(prefix="tw-catalog-") as folder:
        catalog = pathlib.Path(folder) / "creatures.tsv"
        sources = pathlib.Path(folder) / "creature_sources.tsv"
        catalog.write_text(catalog_text, encoding="utf-8")
        sources.write_text(sources_text, encoding="utf-8")
        return subprocess.run([sys.executable, str(CHECKER), "--catalog", str(catalog),
                               "--sources", str(sources)],
                              capture_output=True, text=True, check=False)


class CheckCatalogTest(unittest.TestCase):
    def test_good_catalog_passes(self):
        result = run_check(GOOD)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("2 creatures, 1 confirmed by two sources or more", result.stdout)

    def test_each_fault_is_named_with_its_line(self):
        for what, text, message in FAULTS:
            with self.subTest(what):
                result = run_check(text)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(message, result.stderr)
                self.assertRegex(result.stderr, r"creature(s|_sources)\.tsv(:\d+)?: ")

    def test_asset_and_class_may_differ_in_letter_case_only(self):
        # The game's Alpha Megalodon: the engine's names ignore case, the sources spell it so.
        mega = ("Alpha Megalodon\t/Game/PrimalEarth/Dinos/Megalodon/MEgaMegalodon_Character_BP."
                "MegaMegalodon_Character_BP_C\tThe Island\tlista\n")
        self.assertEqual(run_check(GOOD + mega).returncode, 0)

    def test_the_shipped_catalog_passes(self):
        result = subprocess.run([sys.executable, str(CHECKER)], capture_output=True, text=True,
                                check=False)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
