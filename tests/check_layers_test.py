#!/usr/bin/env python3
"""The include-layer check (scripts/check_layers.py) on a fixture tree, tests/data/layers/.

The fixture as it is has every allowed kind of edge and must pass: src/'s layers, the simulated
platform, game and host, and tarnwick-sim's rooms; and the namespaces a room may open (its own, one
inside it, the root's for the game and host, the plugin's that the host defines). Each case adds one
include that crosses a layer the wrong way, or one namespace not the folder's, to a copy of it; the
check must then fail, naming file, line and edge or namespace, and name nothing else. A folder
missing from the table fails too, as does an include of one.

Run from anywhere: python3 tests/check_layers_test.py (ctest runs it as include_layers_selftest).
"""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
CHECKER = ROOT / "scripts" / "check_layers.py"
FIXTURE = ROOT / "tests" / "data" / "layers"

# (file that gets the include, included path, the edge the check must name)
WRONG_EDGES = [
    ("src/core/log.h", "sim/host/loader.h", "src/core -> sim/host"),
    ("src/host/types.h", "sim/text/text.h", "src/host -> sim/text"),
    ("src/host/types.h", "src/core/log.h", "src/host -> src/core"),
    ("src/core/log.h", "src/timer/timer.h", "src/core -> src/timer"),
    ("src/core/log.h", "src/plugin/root.h", "src/core -> src/plugin"),
    ("src/timer/timer.h", "src/culling/hook.h", "src/timer -> src/culling"),
    ("src/timer/timer.h", "src/breeding/gate.h", "src/timer -> src/breeding"),
    ("src/culling/hook.cpp", "src/breeding/gate.h", "src/culling -> src/breeding"),
    ("src/breeding/gate.h", "src/culling/hook.h", "src/breeding -> src/culling"),
    ("src/breeding/gate.h", "src/plugin/root.h", "src/breeding -> src/plugin"),
    ("sim/host/loader.cpp", "src/plugin/root.h", "sim/host -> src/plugin"),
    ("sim/game/world.h", "sim/host/loader.h", "sim/game -> sim/host"),
    ("sim/platform/os.h", "sim/game/world.h", "sim/platform -> sim/game"),
    ("sim/text/text.h", "sim/check/check.h", "sim/text -> sim/check"),
    ("sim/host/loader.h", "sim/session/session.h", "sim/host -> sim/session"),
    ("sim/session/session.h", "sim/rcon/rcon.h", "sim/session -> sim/rcon"),
    ("sim/check/check.h", "sim/report/report.h", "sim/check -> sim/report"),
    ("sim/check/check.h", "sim/scenario/scenario.h", "sim/check -> sim/scenario"),
    ("sim/report/report.h", "sim/scenario/scenario.h", "sim/report -> sim/scenario"),
    ("sim/scenario/scenario.h", "sim/server/main.h", "sim/scenario -> sim/server"),
    ("sim/rcon/rcon.h", "sim/server/main.h", "sim/rcon -> sim/server"),
]

# (file that opens the namespace, the namespace, why the check must refuse it)
WRONG_NAMESPACES = [
    ("sim/report/report.h", "sim::server", "sim/report opens sim::report"),  # another room's
    ("sim/check/check.h", "sim::checks", "sim/check opens sim::check"),  # a longer name
    ("sim/rcon/rcon.h", "sim", "sim/rcon opens sim::rcon"),  # the root's
    ("sim/game/world.h", "sim::report", "sim/game opens sim"),  # the root holds no room
    ("sim/server/main.h", "tarnwick", "sim/server opens sim::server"),  # the plugin's
]


def run_check(root):
    return subprocess.run([sys.executable, str(CHECKER), "--root", str(root)],
                          capture_output=True, text=True, check=False)


class CheckLayersTest(unittest.TestCase):
    def fresh_tree(self):
        """A copy of the fixture, removed after the test."""
        tree = pathlib.Path(tempfile.mkdtemp(prefix="tw-layers-"))
        self.addCleanup(shutil.rmtree, tree, ignore_errors=True)
        shutil.copytree(FIXTURE, tree, dirs_exist_ok=True)
        return tree

    def test_fixture_passes(self):
        result = run_check(self.fresh_tree())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("every edge points down", result.stdout)

    def test_each_wrong_edge_fails_and_is_named(self):
        for file, included, edge in WRONG_EDGES:
            with self.subTest(edge=edge):
                tree = self.fresh_tree()
                path = tree / file
                line = len(path.read_text().splitlines()) + 1
                with path.open("a") as out:
                    out.write(f'#include "{included}"\n')
                result = run_check(tree)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                problems = result.stdout.splitlines()[:-1]  # the last line is the summary
                self.assertEqual(len(problems), 1, result.stdout)
                self.assertTrue(
                    problems[0].startswith(f'{file}:{line}: {edge}: #include "{included}"'),
                    problems[0])

    def test_each_wrong_namespace_fails_and_is_named(self):
        for file, namespace, reason in WRONG_NAMESPACES:
            with self.subTest(file=file, namespace=namespace):
                tree = self.fresh_tree()
                path = tree / file
                line = len(path.read_text().splitlines()) + 1
                with path.open("a") as out:
                    out.write(f"namespace {namespace} {{\n}}  // namespace {namespace}\n")
                result = run_check(tree)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                problems = result.stdout.splitlines()[:-1]  # the last line is the summary
                self.assertEqual(problems, [f"{file}:{line}: namespace {namespace} ({reason})"])

    def test_folder_outside_the_layers_fails(self):
        for folder, name in (("src", "extra"), ("sim", "lobby")):
            with self.subTest(folder=f"{folder}/{name}"):
                tree = self.fresh_tree()
                (tree / folder / name).mkdir()
                (tree / folder / name / "new.h").write_text('#include "src/host/types.h"\n')
                result = run_check(tree)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{folder}/{name}/new.h: in no layer", result.stdout)

    def test_include_of_a_folder_outside_the_layers_fails(self):
        tree = self.fresh_tree()
        with (tree / "sim" / "server" / "main.cpp").open("a") as out:
            out.write('#include "sim/lobby/door.h"\n')
        result = run_check(tree)
        self.assertEqual(result.returncode, 1)
        self.assertIn('sim/server/main.cpp:4: includes "sim/lobby/door.h", in no layer',
                      result.stdout)

if __name__ == "__main__":
    unittest.main()
