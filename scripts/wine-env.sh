#!/usr/bin/env bash
# Runs Windows test programs under wine without a display, quietly and non-interactively.
#
#   wine-env.sh PREFIX                 prepare the wine prefix PREFIX (once; later calls return
#                                      at once)
#   wine-env.sh PREFIX -- PROG [ARGS]  prepare it if needed, then run PROG under wine; the exit
#                                      status is PROG's exit code (modulo 256)
#
# The prefix is built once, under a lock, so parallel test runs (ctest -j) share it safely. Set
# WINEDEBUG yourself to get wine's traces (e.g. WINEDEBUG=+loaddll); the default is silence.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PREFIX [-- PROGRAM [ARGS...]]" >&2
  exit 2
fi
prefix=$1
shift
case "$prefix" in
  /*) ;;
  *) prefix="$PWD/$prefix" ;;
esac

export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install prompt, and no debugger: a crash ends the process with the exception
# code as its status (0xC0000005 -> 5) instead of a winedbg report and status 0.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Console programs only: never talk to an X or Wayland server, even if one is set.
unset DISPLAY WAYLAND_DISPLAY

command -v wine >/dev/null || { echo "wine-env.sh: wine is not installed" >&2; exit 2; }

ready="$prefix/.tarnwick-ready"
if [ ! -e "$ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -e "$ready" ]; then
    # A half-made prefix from an interrupted run is rebuilt; anything else is left alone.
    if [ -d "$prefix" ] && [ -n "$(ls -A "$prefix")" ]; then
      if [ ! -e "$prefix/system.reg" ]; then
        echo "wine-env.sh: $prefix exists and is not a wine prefix" >&2
        exit 1
      fi
      rm -rf "$prefix"
    fi
    log="$prefix.boot.log"
    start=$(date +%s)
    if ! wineboot -i >"$log" 2>&1; then
      echo "wine-env.sh: wineboot failed, see $log" >&2
      exit 1
    fi
    # Wine falls back to "winedbg --auto" when the debugger value is missing, so set it empty.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
      /v Debugger /t REG_SZ /d "" /f >>"$log" 2>&1
    # Let the server write the registry to disk before the prefix is declared ready.
    wineserver -w
    touch "$ready"
    echo "wine-env.sh: prepared $prefix in $(( $(date +%s) - start ))s" >&2
  fi
  exec 9>&-
fi

[ $# -eq 0 ] && exit 0
if [ "$1" != "--" ]; then
  echo "usage: $0 PREFIX [-- PROGRAM [ARGS...]]" >&2
  exit 2
fi
shift
exec wine "$@"
