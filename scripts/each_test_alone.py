#!/usr/bin/env python3
"""Runs every case of GoogleTest programs alone, one process a case, and names each that fails.

A case that passes only after another one has run (state left in a process-wide object, a file, a
static) fails here; ctest runs each program whole and shuffled (the seed is printed), which
catches the opposite, a case that fails after another one.

usage: each_test_alone.py [--jobs N] PROGRAM...
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys


def cases_of(program):
    listing = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True,
                             check=True).stdout
    suite = None
    for line in listing.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        else:
            yield suite + line.split("#")[0].strip()


def run_alone(program, case):
    run = subprocess.run([program, "--gtest_filter=" + case], capture_output=True, text=True,
                         check=False)
    # A filter that matches nothing passes: a case counts only when it ran.
    status = run.returncode if "[  PASSED  ] 1 test." in run.stdout or run.returncode else 1
    return program, case, status, run.stdout + run.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs]
    work = [(program, case) for program in programs for case in cases_of(program)]
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for program, case, status, output in pool.map(lambda w: run_alone(*w), work):
            if status != 0:
                failed.append(case)
                print("FAILED alone: %s %s (exit %d)\n%s" % (program, case, status, output[-3000:]))
    print("%d cases of %d programs run alone, %d failed" % (len(work), len(args.programs),
                                                             len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
