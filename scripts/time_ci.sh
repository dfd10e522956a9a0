#!/usr/bin/env bash
# Times CI (.ci/run: make test, make sanitize, make fuzz-smoke) stage by stage on a fresh clone,
# as docs/development.md reports it. Usage:
#
#   scripts/time_ci.sh [--cpus LIST] [--ref REF] CLONE_DIR LOG
#
# Clones REF (default HEAD) of this repository into CLONE_DIR (removed first) and runs each stage
# there with CI=true, pinned to the CPUs in LIST (taskset syntax, e.g. 0,1; default: all), with as
# many jobs as CPUs. LOG gets one line per stage and the total: the exit status, the wall time and
# the CPU time of everything the stage ran (user + system; on a shared machine it moves much less
# with the other load than the wall time does). Each stage's output goes to LOG.<stage>.out.
# The Debian packages must be installed already (the first stage would install them and count the
# download). ccache keeps its cache in CCACHE_DIR (default ~/.cache/ccache): point it at an empty
# folder for a cold run, and run again with the same folder and CLONE_DIR for a warm one.
set -uo pipefail

cpus=""
ref=HEAD
while [ $# -gt 2 ]; do
  case "$1" in
    --cpus) cpus=$2; shift 2 ;;
    --ref) ref=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ]; then
  echo "usage: $0 [--cpus LIST] [--ref REF] CLONE_DIR LOG" >&2
  exit 2
fi
source_repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$source_repo" rev-parse "$ref") || exit 2
dir=$1
log=$(realpath -m "$2")

rm -rf "$dir"
git clone -q "$source_repo" "$dir" && git -C "$dir" checkout -q "$commit" || exit 1
cd "$dir" || exit 1
export CI=true
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
jobs=$("${pin[@]}" nproc)

: >"$log"
echo "# $commit, CPUs ${cpus:-all} ($jobs jobs), $(date -u +%FT%TZ)" >>"$log"
total=0
failed=0
# Sets cpu_now to the CPU seconds (user + system) of this shell's finished children, from `times`,
# which must run in this shell: in a subshell it would count the subshell's children only.
cpu_file=$log.cpu
read_cpu() {
  times >"$cpu_file"
  cpu_now=$(tail -n 1 "$cpu_file" |
    awk '{ n = 0; for (i = 1; i <= 2; ++i) { split($i, t, "m"); n += t[1] * 60 + t[2] } print n }')
}

total_cpu=0
stage() {
  local name=$1
  shift
  local t0 t1 c0 rc seconds cpu
  read_cpu
  c0=$cpu_now
  t0=$(date +%s.%N)
  "${pin[@]}" "$@" >"$log.$name.out" 2>&1
  rc=$?
  t1=$(date +%s.%N)
  read_cpu
  seconds=$(echo "$t1 - $t0" | bc)
  cpu=$(echo "$cpu_now - $c0" | bc)
  total=$(echo "$total + $seconds" | bc)
  total_cpu=$(echo "$total_cpu + $cpu" | bc)
  [ $rc -eq 0 ] || failed=1
  printf "%-15s rc=%d %5.0f s  cpu %5.0f s\n" "$name" $rc "$seconds" "$cpu" >>"$log"
}

# An older tree without the build-only targets gets the same steps spelled out (the Windows
# build) or timed as one stage (sanitize).
has_target() { make -n "$1" >/dev/null 2>&1; }

# make test
stage linux-build make build JOBS="$jobs"
stage e2e-deps make e2e-deps
has_target check-page && stage check-page make check-page JOBS="$jobs"
stage linux-ctest ctest --test-dir build --output-on-failure -j"$jobs"
if has_target build-windows; then
  stage win-build make build-windows JOBS="$jobs"
else
  stage win-build sh -c "make deps-windows && cmake -S . -B build-win \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTW_LINUX_SIM=$PWD/build/tarnwick-sim && cmake --build build-win -j$jobs"
fi
stage win-ctest ctest --test-dir build-win --output-on-failure -j"$jobs"
# make sanitize
has_target sanitize-build && stage sanitize-build make sanitize-build JOBS="$jobs"
stage sanitize-ctest make sanitize JOBS="$jobs"
# make fuzz-smoke
stage fuzz-build make fuzz-build JOBS="$jobs"
stage fuzz-run make fuzz-smoke JOBS="$jobs"

printf "%-15s rc=%d %5.0f s  cpu %5.0f s\n" total $failed "$total" "$total_cpu" >>"$log"
rm -f "$cpu_file"
exit $failed
