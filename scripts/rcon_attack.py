#!/usr/bin/env python3
"""Runs one attack on the RCON of a `tarnwick-sim serve` of its own and measures what the admin sees.

    scripts/rcon_attack.py SIM burst [--count 3000] [--pause 0]
    scripts/rcon_attack.py SIM siege [--guessers 256] [--rounds 3] [--patience 600]
    scripts/rcon_attack.py SIM idle  [--pause-ms 20] [--tries 10] [--loops 50]

burst  COUNT connections one after the other, as fast as they go, each sends one wrong login and
       closes at once (a full close, not a half-close); PAUSE seconds after the last one, the
       admin logs in and runs "tw.reload".
siege  GUESSERS guessers at once, each sending a wrong login on a connection of its own, waiting
       for the answer (at most PATIENCE seconds) and connecting again; after 15 s of that, ROUNDS
       admin logins one after the other; then every guesser closes its connection at once and the
       admin logs in once more ("after").
idle   LOOPS loops each hold a connection that sends nothing, opened again as soon as the server
       closes it; after 2 s of that, TRIES times the admin connects, waits PAUSE_MS milliseconds
       and sends its login: in, or evicted (closed before any answer).

The admin's time runs from its connect call to the reply to "tw.reload". SIM is the tarnwick-sim
to start: `serve` with 50 creatures in a temporary folder on a free loopback port, stopped at the
end. Every connection goes from 127.0.0.1 to 127.0.0.1; every loop is bounded in count and time.
Prints one JSON line, with the server's RCON log lines and, where /proc tells (Linux), what the
server spent from start to stop: seconds, processor seconds, peak resident memory and the most
file descriptors it held at once (sampled every 0.2 s).
"""

import argparse
import asyncio
import json
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

PASSWORD = "attack-measure-password"
AUTH, AUTH_RESPONSE, EXEC, RESPONSE_VALUE = 3, 2, 2, 0
# The admin's client waits this long for its login and reload before it counts as timed out.
ADMIN_PATIENCE = 1200


def frame(request_id, kind, body):
    data = body.encode()
    return struct.pack("<iii", 10 + len(data), request_id, kind) + data + b"\0\0"


def split_frames(buffer):
    """The complete frames at the front of `buffer` as (id, type), and the rest."""
    frames = []
    while len(buffer) >= 4 and len(buffer) >= struct.unpack_from("<i", buffer)[0] + 4:
        size, request_id, kind = struct.unpack_from("<iii", buffer)
        frames.append((request_id, kind))
        buffer = buffer[size + 4:]
    return frames, buffer


GUESS = frame(5, AUTH, "wrong-guess")
ADMIN = frame(1, AUTH, PASSWORD) + frame(2, EXEC, "tw.reload")


def proc_costs(pid):
    """Processor seconds and peak resident MiB of process `pid`, or None without /proc."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        with open(f"/proc/{pid}/status") as status:
            peak_kib = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
    except (OSError, StopIteration, IndexError, ValueError):
        return None
    # Fields 14 and 15 of stat (utime, stime), counted after the name's closing parenthesis.
    ticks = int(fields[11]) + int(fields[12])
    return {"cpu_s": round(ticks / os.sysconf("SC_CLK_TCK"), 2), "peak_rss_mib": peak_kib // 1024}


class Server:
    """serve in a temporary folder; its RCON log lines kept, its descriptors sampled."""

    def __init__(self, sim):
        self.folder = tempfile.TemporaryDirectory(prefix="tarnwick-attack-")
        env = dict(os.environ, TARNWICK_RCON_PASSWORD=PASSWORD)
        self.process = subprocess.Popen(
            [sim, "serve", "--server-dir", self.folder.name, "--creatures", "50", "--seed", "1",
             "--rcon-port", "0"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.log = []
        self.port = None
        self.ready = threading.Event()
        self.started = time.monotonic()
        self.peak_fds = None
        self.stopping = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        threading.Thread(target=self._count_fds, daemon=True).start()
        if not self.ready.wait(30) or not self.port:
            self.process.kill()
            raise RuntimeError("serve did not get ready")

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            if line.startswith("rcon: "):
                self.log.append(line)
            match = re.match(r"RCON listening on 127\.0\.0\.1:(\d+)", line)
            if match:
                self.port = int(match.group(1))
            if line.startswith("Ready."):
                self.ready.set()

    def _count_fds(self):
        while not self.stopping.wait(0.2):
            try:
                count = len(os.listdir(f"/proc/{self.process.pid}/fd"))
            except OSError:
                return
            self.peak_fds = max(self.peak_fds or 0, count)

    def stop(self):
        """Stops serve; returns what it spent (proc_costs, wall_s, peak_fds), or None without /proc."""
        self.stopping.set()
        costs = proc_costs(self.process.pid)
        if costs is not None:
            costs["wall_s"] = round(time.monotonic() - self.started, 1)
            costs["peak_fds"] = self.peak_fds
        # Standard output stays with the reading thread; only standard input is written here.
        try:
            self.process.stdin.write(b"quit\n")
            self.process.stdin.close()
            self.process.wait(timeout=15)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.folder.cleanup()
        return costs


async def exchange(port, request, done, patience, pause=0.0, held=None):
    """One connection that sends `request` `pause` s after connecting and reads until `done(frames)`.
    Returns ('done' | 'closed' | 'timeout', frames, seconds from the connect call)."""
    start = time.monotonic()
    frames = []
    writer = None

    async def talk():
        nonlocal writer
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        if held is not None:
            held.add(writer)
        if pause:
            await asyncio.sleep(pause)
        writer.write(request)
        buffer = b""
        while not done(frames):
            chunk = await reader.read(4096)
            if not chunk:
                return "closed"
            got, buffer = split_frames(buffer + chunk)
            frames.extend(got)
        return "done"

    try:
        outcome = await asyncio.wait_for(talk(), patience)
    except asyncio.TimeoutError:
        outcome = "timeout"
    except OSError:
        outcome = "closed"
    finally:
        if writer is not None:
            if held is not None:
                held.discard(writer)
            writer.close()
    return outcome, frames, time.monotonic() - start


def admin_in(frames):
    return any(f == (2, RESPONSE_VALUE) for f in frames) or (-1, AUTH_RESPONSE) in frames


async def admin_login(port, pause=0.0):
    outcome, frames, seconds = await exchange(port, ADMIN, admin_in, ADMIN_PATIENCE, pause)
    verdicts = [request_id for request_id, kind in frames if kind == AUTH_RESPONSE]
    if outcome == "done" and verdicts == [1]:
        result = "in"
    elif verdicts == [-1]:
        result = "refused"
    elif outcome == "closed" and not verdicts:
        result = "evicted"
    else:
        result = outcome
    return {"outcome": result, "seconds": round(seconds, 3)}


def burst(port, count, pause):
    start = time.monotonic()
    for _ in range(count):
        with socket.create_connection(("127.0.0.1", port)) as guesser:
            guesser.sendall(GUESS)
    sent = time.monotonic() - start
    time.sleep(pause)
    admin = asyncio.run(admin_login(port))
    return {"attack": "burst", "connections": count, "sent_in_s": round(sent, 2),
            "admin_after_s": pause, "admin": admin}


async def siege(port, guessers, rounds, patience):
    running = True
    counts = {"answered": 0, "closed_unanswered": 0, "gave_up": 0}
    held = set()

    def answered(frames):
        return any(kind == AUTH_RESPONSE for _, kind in frames)

    async def guess():
        while running:
            outcome, _, _ = await exchange(port, GUESS, answered, patience, held=held)
            if running:
                key = {"done": "answered", "closed": "closed_unanswered"}.get(outcome, "gave_up")
                counts[key] += 1

    tasks = [asyncio.create_task(guess()) for _ in range(guessers)]
    await asyncio.sleep(15)
    before = counts["answered"]
    start = time.monotonic()
    during = [await admin_login(port) for _ in range(rounds)]
    minutes = (time.monotonic() - start) / 60
    per_minute = round((counts["answered"] - before) / minutes)
    running = False
    for writer in list(held):
        writer.close()
    await asyncio.gather(*tasks)
    after = await admin_login(port)
    return {"attack": "siege", "guessers": guessers, "guesser_patience_s": patience,
            "admin_during": during, "guesses_answered_per_minute": per_minute,
            "guesses": counts, "admin_after_they_stopped": after}


async def idle(port, pause_ms, tries, loops):
    running = True
    opened = 0
    held = set()

    async def hold():
        nonlocal opened
        while running:
            opened += 1
            await exchange(port, b"", lambda frames: False, 60, held=held)

    tasks = [asyncio.create_task(hold()) for _ in range(loops)]
    await asyncio.sleep(2)
    opened_before = opened
    start = time.monotonic()
    results = [await admin_login(port, pause_ms / 1000) for _ in range(tries)]
    rate = (opened - opened_before) / (time.monotonic() - start)
    running = False
    for writer in list(held):
        writer.close()
    await asyncio.gather(*tasks)
    times = sorted(r["seconds"] for r in results if r["outcome"] == "in")
    return {"attack": "idle", "loops": loops, "pause_ms": pause_ms, "tries": tries,
            "in": len(times), "evicted": sum(r["outcome"] == "evicted" for r in results),
            "other": [r["outcome"] for r in results if r["outcome"] not in ("in", "evicted")],
            "admin_median_s": times[len(times) // 2] if times else None,
            "admin_max_s": times[-1] if times else None,
            "idle_connections_per_s": round(rate)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("sim")
    attacks = parser.add_subparsers(dest="attack", required=True)
    p = attacks.add_parser("burst")
    p.add_argument("--count", type=int, default=3000)
    p.add_argument("--pause", type=float, default=0)
    p = attacks.add_parser("siege")
    p.add_argument("--guessers", type=int, default=256)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--patience", type=float, default=600)
    p = attacks.add_parser("idle")
    p.add_argument("--pause-ms", type=float, default=20)
    p.add_argument("--tries", type=int, default=10)
    p.add_argument("--loops", type=int, default=50)
    args = parser.parse_args()

    server = Server(args.sim)
    try:
        if args.attack == "burst":
            result = burst(server.port, args.count, args.pause)
        elif args.attack == "siege":
            result = asyncio.run(siege(server.port, args.guessers, args.rounds, args.patience))
        else:
            result = asyncio.run(idle(server.port, args.pause_ms, args.tries, args.loops))
    finally:
        costs = server.stop()
    result["server_costs"] = costs
    result["server_log"] = server.log
    print(json.dumps(result))


if __name__ == "__main__":
    sys.exit(main())
