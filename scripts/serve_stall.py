#!/usr/bin/env python3
"""How long a large config.json holds up `tarnwick-sim serve`: at start, and at "tw.reload".

    scripts/serve_stall.py SIM CONFIG [--probes 200] [--every 0.05]

A `serve` of its own (50 creatures, a temporary folder, RCON off) starts on CONFIG as its
config.json. Once it is ready and has printed its check of the file at load, "tw.reload" is typed
on its console, and then an unknown word every EVERY seconds, PROBES times: serve answers each with
"Unknown command: ..." as soon as its loop gets to it. Once the check of that reload is printed (or
WAIT seconds passed), "tw.reload" is typed again and, a second later, while its check runs, the
server gets SIGTERM. Prints one JSON line: seconds until "Ready.", until the check at load was
printed, the longest wait for an answer to a probe after the reload (the loop's stall), when the
check of the reload was printed (after the reload), how long the server took to exit after
SIGTERM, and its peak resident memory (VmHWM).
"""

import argparse
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sim")
    parser.add_argument("config")
    parser.add_argument("--probes", type=int, default=200)
    parser.add_argument("--every", type=float, default=0.05)
    parser.add_argument("--wait", type=float, default=900)
    args = parser.parse_args()

    folder = tempfile.TemporaryDirectory(prefix="tarnwick-stall-")
    plugin = os.path.join(folder.name, "ArkApi", "Plugins", "Tarnwick")
    os.makedirs(plugin)
    with open(args.config, "rb") as source, open(os.path.join(plugin, "config.json"), "wb") as out:
        out.write(source.read())
    env = {k: v for k, v in os.environ.items() if k != "TARNWICK_RCON_PASSWORD"}
    started = time.monotonic()
    server = subprocess.Popen([args.sim, "serve", "--server-dir", folder.name, "--creatures", "50",
                               "--seed", "1"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=env)
    lock = threading.Condition()
    seen = {"ready": None, "load_check": None, "reload_check": None, "answers": []}

    def read():
        for raw in server.stdout:
            line = raw.decode("utf-8", "replace")
            now = time.monotonic()
            with lock:
                if line.startswith("Ready.") and seen["ready"] is None:
                    seen["ready"] = now
                if line.startswith("Config check of config.json") and not seen["load_check"]:
                    seen["load_check"] = now
                if re.match(r"Config check at tw\.reload", line):
                    seen["reload_check"] = now
                if line.startswith("Unknown command: probe"):
                    seen["answers"].append(now)
                lock.notify_all()

    threading.Thread(target=read, daemon=True).start()
    with lock:
        lock.wait_for(lambda: seen["ready"] is not None, timeout=1200)
        # The check at load first (serve may print it after "Ready."), so that the reload's
        # figures are the reload's alone.
        lock.wait_for(lambda: seen["load_check"] is not None, timeout=args.wait)
    ready = seen["ready"]
    server.stdin.write(b"tw.reload\n")
    server.stdin.flush()
    reloaded = time.monotonic()
    sent = []
    for _ in range(args.probes):
        time.sleep(args.every)
        sent.append(time.monotonic())
        server.stdin.write(b"probe\n")
        server.stdin.flush()
    with lock:
        lock.wait_for(lambda: len(seen["answers"]) >= args.probes, timeout=1200)
        answers = list(seen["answers"])
        lock.wait_for(lambda: seen["reload_check"] is not None, timeout=args.wait)
    with open(f"/proc/{server.pid}/status") as status:
        peak_kib = int(re.search(r"VmHWM:\s+(\d+)", status.read()).group(1))
    server.stdin.write(b"tw.reload\n")
    server.stdin.flush()
    time.sleep(1)
    stopped = time.monotonic()
    server.send_signal(signal.SIGTERM)
    server.wait(timeout=1200)
    exited = time.monotonic()
    waits = [answer - probe for probe, answer in zip(sent, answers)]
    print(json.dumps({
        "ready_s": round(ready - started, 2),
        "load_check_s": round(seen["load_check"] - started, 2) if seen["load_check"] else None,
        "longest_probe_wait_s": round(max(waits), 2) if waits else None,
        "reload_check_after_s": (round(seen["reload_check"] - reloaded, 2)
                                 if seen["reload_check"] else None),
        "exit_after_sigterm_s": round(exited - stopped, 2),
        "peak_rss_mib": round(peak_kib / 1024),
        "exit": server.returncode}), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
