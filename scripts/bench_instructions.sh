#!/usr/bin/env bash
# Instructions per unit (a check, a tick, a call) of benchmark cases, counted by callgrind: the
# figure that stays put when times swing with the machine's load. Each case runs alone under
# valgrind; only the timed regions are counted (the function tw_bench_measured, inside which every
# timed region of the suite runs), and the total is divided by the units the case measured.
#
#   scripts/bench_instructions.sh [BENCH_BINARY] [CASE...]
#
# A CASE is a full benchmark name as the suite prints it (e.g. BM_WaveBaby/50000/100/manual_time);
# without cases the server-start wave's cases and the suite's main figures are counted. The binary
# defaults to build-bench/tarnwick_bench (`make bench` builds it). Installs valgrind if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build-bench/tarnwick_bench
if [ $# -gt 0 ] && [ -x "$1" ] && [ -f "$1" ]; then
  bench=$1
  shift
fi
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  cases=(
    BM_WaveFloorBaby/50000/manual_time
    BM_WaveBaby/50000/0/manual_time
    BM_WaveBaby/50000/100/manual_time
    BM_WaveBaby/50000/10000/manual_time
    BM_WaveFloorAdult/50000/manual_time
    BM_WaveAdult/50000/0/manual_time
    BM_WaveAdult/50000/100/manual_time
    BM_WaveAdult/50000/10000/manual_time
    BM_OneDue/100000/manual_time
    BM_WorstTickBaby/50000/manual_time
    BM_WorstTickAdult/50000/manual_time
    BM_Scheduler/50000/manual_time
    BM_IdleTick/100000
    BM_BeginPlayHooked/manual_time
    BM_MatingGate/1000
  )
fi
[ -x "$bench" ] || { echo "no benchmark binary at $bench (run make bench first)" >&2; exit 1; }
command -v valgrind >/dev/null || scripts/deps.sh valgrind

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-45s %16s %10s %14s\n' case instructions units per_unit
for name in "${cases[@]}"; do
  # The name as a regular expression matching it alone.
  filter="^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
  if ! TW_BENCH_UNITS=1 valgrind --tool=callgrind --callgrind-out-file="$work/out" \
      --collect-atstart=no --toggle-collect=tw_bench_measured \
      "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.01 \
      >"$work/stdout" 2>"$work/stderr"; then
    echo "$name: the run failed:" >&2
    tail -20 "$work/stderr" >&2
    exit 1
  fi
  instructions=$(awk '/^totals:/ {print $2}' "$work/out")
  units=$(awk '/^measured units:/ {print $3}' "$work/stderr")
  if [ -z "$units" ] || [ "$units" -eq 0 ]; then
    echo "$name: no units measured (does the filter select a case?)" >&2
    exit 1
  fi
  per_unit=$(awk -v i="$instructions" -v u="$units" 'BEGIN { printf "%.1f", i / u }')
  printf '%-45s %16s %10s %14s\n' "$name" "$instructions" "$units" "$per_unit"
done
