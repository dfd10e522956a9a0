#!/usr/bin/env bash
# Runs the Windows build's tests (ctest, under wine) again and again, optionally while a compile
# loop loads the same CPUs, and logs each run's result and time: the check that the Windows stage
# does not flake (docs/windows.md, "One wine server for the whole run").
#
#   scripts/wine_stage_soak.sh [--runs N] [--cpus LIST] [--jobs J] [--load BUILD_DIR]
#                              [--load-jobs K] WIN_BUILD LOG
#
# Each run is `ctest --test-dir WIN_BUILD -jJ --output-on-failure` pinned to the CPUs in LIST
# (taskset syntax; defaults: 50 runs, CPUs 0,1, J 2). With --load, `cmake --build BUILD_DIR
# --clean-first -jK` (K default 4, ccache off) runs in a loop on the same CPUs for the whole soak.
# The runs follow each other without a pause, as `make test` run twice would. LOG gets one line
# per run (exit status, seconds, load average, the tests that failed) and a summary at the end;
# each run's ctest output is kept as LOG.N.out.
set -uo pipefail

runs=50
cpus=0,1
jobs=2
load=""
load_jobs=4
while [ $# -gt 2 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --load-jobs) load_jobs=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  echo "usage: $0 [--runs N] [--cpus LIST] [--jobs J] [--load BUILD_DIR] [--load-jobs K] WIN_BUILD LOG" >&2
  exit 2
fi
win_build=$1
log=$(realpath -m "$2")
mkdir -p "$(dirname "$log")" || exit 2
if [ ! -f "$win_build/CTestTestfile.cmake" ]; then
  echo "$0: $win_build is not a configured build folder" >&2
  exit 2
fi
if [ -n "$load" ] && [ ! -f "$load/CMakeCache.txt" ]; then
  echo "$0: $load is not a configured build folder" >&2
  exit 2
fi

# Job control: the load loop gets a process group of its own, so it can be ended with everything
# it started, and nothing else.
set -m
load_group=""
stop_load() {
  if [ -n "$load_group" ]; then
    kill -- "-$load_group" 2>/dev/null
    wait "$load_group" 2>/dev/null
    load_group=""
  fi
}
trap stop_load EXIT
trap 'exit 130' INT TERM

if [ -n "$load" ]; then
  (
    while :; do
      CCACHE_DISABLE=1 taskset -c "$cpus" cmake --build "$load" --clean-first -j"$load_jobs" \
        >/dev/null 2>&1
    done
  ) &
  load_group=$!
fi

{
  echo "# $(date -Is) $runs runs of: taskset -c $cpus ctest --test-dir $win_build -j$jobs"
  [ -n "$load" ] && echo "# load: taskset -c $cpus cmake --build $load --clean-first -j$load_jobs, in a loop"
} >"$log"

for ((i = 1; i <= runs; i++)); do
  out="$log.$i.out"
  start=$(date +%s.%N)
  taskset -c "$cpus" ctest --test-dir "$win_build" -j"$jobs" --output-on-failure >"$out" 2>&1
  status=$?
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  # ctest lists failures as "  7 - sim_cli_tests (Failed)" after "The following tests FAILED:".
  failed=$(sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' "$out" |
           tr '\n' ' ')
  echo "run $i status $status seconds $seconds load $(cut -d' ' -f1 /proc/loadavg) failed: ${failed:-none}" \
    >>"$log"
done

stop_load
times=$(awk '/^run / { print $6 }' "$log" | sort -n)
count=$(grep -c '^run ' "$log")
bad=$(grep '^run ' "$log" | grep -vc ' status 0 ')
echo "summary: $count runs, $bad failed; seconds min $(head -1 <<<"$times")" \
  "median $(sed -n "$(((count + 1) / 2))p" <<<"$times") max $(tail -1 <<<"$times")" >>"$log"
tail -1 "$log"
