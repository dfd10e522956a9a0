#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time, starting from its seed corpus in fuzz/corpus,
# and prints executions and coverage per target. Usage:
#   scripts/run_fuzz.sh BUILD_DIR SECONDS TARGET...
# New inputs go to BUILD_DIR/fuzz-corpus/TARGET (the seeds in the repo are never written), a
# crashing input to BUILD_DIR/fuzz-artifacts. Exits non-zero when any target fails.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2
status=0
summary=()
mkdir -p "$build/fuzz-artifacts"
for target in "$@"; do
  work="$build/fuzz-corpus/$target"
  mkdir -p "$work"
  args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
        -artifact_prefix="$build/fuzz-artifacts/$target-")
  dict="fuzz/${target%_fuzz}.dict"
  [ -f "$dict" ] && args+=(-dict="$dict")
  log="$build/fuzz-$target.log"
  echo "== $target: ${seconds}s"
  if ! "$build/$target" "${args[@]}" "$work" "fuzz/corpus/${target%_fuzz}" >"$log" 2>&1; then
    echo "   FAILED, see $log"
    tail -n 30 "$log"
    status=1
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  done_line=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' <<<"$done_line" | grep -o '[0-9]*')
  ft=$(grep -o 'ft: [0-9]*' <<<"$done_line" | grep -o '[0-9]*')
  corpus=$(find "$work" -type f | wc -l)
  summary+=("$(printf '%-18s execs %-10s coverage %-6s features %-6s corpus %s' \
    "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus")")
done
echo "== fuzz summary (${seconds}s per target)"
printf '%s\n' "${summary[@]}"
exit $status
