#!/usr/bin/env bash
# tarnwick-sim on big maps: a server start with N generated creatures (examples/populate_100k.json
# with another count: one populate event at 0 s, every wild baby's check due in one tick at 300 s,
# the run to 330 s), run with `run --report`. Prints per N the wall time, the CPU time (user and
# system: on a shared machine the steadier figure), the peak resident memory per creature; with
# --instructions also the instructions per creature (callgrind, the whole process, slow: about a
# minute per million creatures).
#
#   bench/sim_scale.sh [--sim PATH] [--cpu N] [--instructions] N...
#
# The simulator defaults to build-bench/tarnwick-sim (`make bench` builds the Release folder;
# `cmake --build build-bench --target tarnwick-sim` builds this one). With --cpu the runs are pinned
# to that core (taskset).
set -euo pipefail
cd "$(dirname "$0")/.."
sim=build-bench/tarnwick-sim
cpu=""
instructions=false
counts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sim) sim=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --instructions) instructions=true; shift ;;
    *) counts+=("$1"); shift ;;
  esac
done
[ ${#counts[@]} -gt 0 ] || { echo "usage: $0 [--sim PATH] [--cpu N] [--instructions] N..." >&2; exit 2; }
[ -x "$sim" ] || { echo "no tarnwick-sim at $sim" >&2; exit 1; }
pin=()
[ -n "$cpu" ] && pin=(taskset -c "$cpu")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%10s %9s %8s %12s %10s %14s\n' creatures wall_s cpu_s peak_MiB bytes_each \
  instructions_each
for n in "${counts[@]}"; do
  python3 - "$n" > "$work/scenario.json" <<'EOF'
import json, sys
scenario = json.load(open("examples/populate_100k.json"))
scenario["events"][0]["populate"]["count"] = int(sys.argv[1])
print(json.dumps(scenario))
EOF
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "${pin[@]}" "$sim" run "$work/scenario.json" \
    --report "$work/report.json" > "$work/summary" 2>&1 || { cat "$work/summary" >&2; exit 1; }
  read -r wall user system peak_kib < "$work/time"
  each="-"
  if $instructions; then
    "${pin[@]}" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$sim" run \
      "$work/scenario.json" --report "$work/report.json" > /dev/null 2>&1
    total=$(awk '/^totals:/ {print $2}' "$work/callgrind")
    each=$(awk -v t="$total" -v n="$n" 'BEGIN { printf "%.0f", t / n }')
  fi
  awk -v n="$n" -v w="$wall" -v c="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
    -v k="$peak_kib" -v e="$each" \
    'BEGIN { printf "%10d %9.2f %8.2f %12.1f %10.0f %14s\n", n, w, c, k / 1024, k * 1024 / n, e }'
done
