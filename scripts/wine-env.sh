#!/usr/bin/env bash
# Runs Windows test programs under wine without a display, quietly and non-interactively.
#
#   wine-env.sh PREFIX                 prepare the wine prefix PREFIX (once; later calls return
#                                      at once)
#   wine-env.sh PREFIX -- PROG [ARGS]  prepare it if needed, then run PROG under wine; the exit
#                                      status is PROG's exit code (modulo 256)
#   wine-env.sh PREFIX --start-server  prepare it if needed, then start a wine server for it that
#                                      stays up until --stop-server, with its system processes
#                                      (one already running there is ended first); returns when
#                                      programs can start
#   wine-env.sh PREFIX --stop-server   end that server and every program still running in the
#                                      prefix; returns when they are gone
#
# The prefix is built once, under a lock, so parallel test runs (ctest -j) share it safely. Set
# WINEDEBUG yourself to get wine's traces (e.g. WINEDEBUG=+loaddll); the default is silence.
#
# Why a server of its own for a test run: by itself wine starts its server with the first program
# and (Debian's `wineserver` passes -p0) shuts it down the moment no program is left, closing its
# socket at once. A program that starts in that moment finds its connection reset ("wine client
# error:0: recvmsg: Connection reset by peer") or waits seconds for the next server, and parallel
# tests leave such moments between them. ctest starts the server first (the fixture in
# cmake/windows_deps.cmake) and stops it last, so it never goes away while tests start.
#
# Why address randomization is off for wine and everything it starts: Debian's wine has no
# preloader, the helper that reserves the addresses a Windows process needs before the kernel
# lays out the program. The kernel puts the heap of /usr/lib/wine/wine64 anywhere in the GiB above
# the loader (0x7d000000 to 0xbd000000), and now and then (here once in about 5,000 starts) it
# lies on 0x7ffe0000, the page of shared user data every Windows process has: wine then gives up
# before the program runs ("failed to map the shared user data: c0000018", silent under
# WINEDEBUG=-all). A test's child fails to start (CreateProcess: ERROR_INTERNAL_ERROR), or the
# session's first program does. Without randomization the heap follows the loader, far below
# that page, every time. The setting is inherited by every process started from here: the
# server, its system processes, the test programs and the programs they start.
set -euo pipefail
no_randomization=0x0040000  # ADDR_NO_RANDOMIZE, <linux/personality.h>
if (( (0x$(</proc/self/personality) & no_randomization) == 0 )); then
  if setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null; then
    exec setarch "$(uname -m)" --addr-no-randomize "$0" "$@"
  fi
  echo "wine-env.sh: cannot turn address randomization off (setarch refused); a wine start may" \
    "fail now and then (docs/windows.md)" >&2
fi

usage() {
  echo "usage: $0 PREFIX [-- PROGRAM [ARGS...] | --start-server | --stop-server]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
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
case "$1" in
  --)
    shift
    exec wine "$@"
    ;;
  --start-server)
    [ $# -eq 1 ] || usage
    # wineserver -k ends a server already running in this prefix (one that would shut down with
    # its last program, or one an interrupted run left behind) and waits until it has; it fails
    # when there is none. The new one forks, and returns once its socket takes connections. Its
    # output and its programs' go to a log, never to the caller's (ctest's) pipes: the server and
    # the system processes outlive this call.
    server_log="$prefix.server.log"
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    if ! wineserver -p </dev/null >"$server_log" 2>&1; then
      echo "wine-env.sh: cannot start a wine server for $prefix (another one started meanwhile?)," \
        "see $server_log" >&2
      exit 1
    fi
    # The first program of a new server starts the session's system processes (services.exe,
    # explorer.exe, ...), which then live as long as the server and inherit that program's
    # output: start them here, with the log as their output.
    if ! wine cmd.exe /c exit 0 </dev/null >>"$server_log" 2>&1; then
      echo "wine-env.sh: the wine session for $prefix did not start, see $server_log" >&2
      wineserver -k >/dev/null 2>&1 || true
      exit 1
    fi
    exit 0
    ;;
  --stop-server)
    [ $# -eq 1 ] || usage
    # Ends every program left in the prefix with the server (which writes the registry first).
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    exit 0
    ;;
  *)
    usage
    ;;
esac
