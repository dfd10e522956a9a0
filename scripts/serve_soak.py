#!/usr/bin/env python3
"""Drives a `tarnwick-sim serve` of its own with failing reloads and samples its resident memory.

    scripts/serve_soak.py SIM reloads  [--count 100000] [--via console|rcon] [--every 10000]
    scripts/serve_soak.py SIM rewrites [--seconds 600] [--clients 4] [--every 10]
    scripts/serve_soak.py SIM bodies   [--seconds 1800] [--creatures 20000] [--every 60]
                                       [--kill-adults]

reloads   config.json holds {"IntervalToKill": "x"}, which every reload refuses; COUNT "tw.reload"
          on the server console (stdin) or over RCON, one logged-in connection, the memory sampled
          every EVERY reloads.
rewrites  for SECONDS, one writer rewrites config.json as fast as it can (valid files, wrongly
          typed values, broken JSON, each with different text) while CLIENTS RCON connections
          each send "tw.reload" and wait for the reply, again and again; the memory sampled every
          EVERY seconds.
bodies    config.json culls by kill ({"IntervalToKill": 10, "KillInsteadOfDestroy": true}) in a
          world of CREATURES, where creatures also die; for SECONDS the server lives on, and every
          EVERY seconds the memory is sampled with the status line's creatures (alive or dead),
          culls and game objects. --kill-adults adds "KillEvenIfAdultDino": true: every wild
          creature is culled, and newcomers replace them as fast as the world lets them.

Prints one JSON line per sample ({"at": ..., "rss_kib": ...}) and a last line with the warm-up
sample (the first after 10 % of the work), the last and the growth between them. The server runs
in a temporary folder on a free loopback port and is stopped at the end.
"""

import argparse
import json
import os
import random
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

PASSWORD = "soak-password"
AUTH, AUTH_RESPONSE, EXEC, RESPONSE_VALUE = 3, 2, 2, 0
REFUSED = '{"IntervalToKill": "x"}\n'


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))


class Server:
    """serve in a temporary folder; its standard output read on a thread, counting lines."""

    def __init__(self, sim, creatures, config='{"IntervalToKill": 300}\n'):
        self.folder = tempfile.TemporaryDirectory(prefix="tarnwick-soak-")
        self.config = os.path.join(self.folder.name, "ArkApi", "Plugins", "Tarnwick", "config.json")
        os.makedirs(os.path.dirname(self.config))
        self.write_config(config)
        env = dict(os.environ, TARNWICK_RCON_PASSWORD=PASSWORD)
        self.process = subprocess.Popen(
            [sim, "serve", "--server-dir", self.folder.name, "--creatures", str(creatures),
             "--seed", "1", "--rcon-port", "0"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.lock = threading.Condition()
        self.failed_chat = 0
        self.lines = 0
        self.port = None
        self.ready = False
        self.status = None
        threading.Thread(target=self._read, daemon=True).start()
        with self.lock:
            if not self.lock.wait_for(lambda: self.ready, timeout=30):
                raise RuntimeError("serve did not get ready")

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace")
            with self.lock:
                self.lines += 1
                match = re.match(r"RCON listening on 127\.0\.0\.1:(\d+)", line)
                if match:
                    self.port = int(match.group(1))
                if line.startswith("Ready."):
                    self.ready = True
                if line.startswith("status: "):
                    self.status = line
                if "chat to Admin: Tarnwick: Failed to reload config" in line:
                    self.failed_chat += 1
                self.lock.notify_all()

    def write_config(self, text):
        with open(self.config, "w") as out:
            out.write(text)

    def console(self, text):
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    def wait_failed_chat(self, count, timeout=600):
        with self.lock:
            if not self.lock.wait_for(lambda: self.failed_chat >= count, timeout=timeout):
                raise RuntimeError(f"only {self.failed_chat} of {count} reload replies came")

    def rss(self):
        return rss_kib(self.process.pid)

    def stop(self):
        try:
            self.console("quit\n")
            self.process.stdin.close()
        except OSError:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.folder.cleanup()


class Rcon:
    """One logged-in Source RCON connection."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.buffer = b""
        self.send(1, AUTH, PASSWORD)
        while True:
            request_id, kind, _ = self.receive()
            if kind == AUTH_RESPONSE:
                if request_id != 1:
                    raise RuntimeError("RCON login refused")
                break

    def send(self, request_id, kind, body):
        payload = struct.pack("<ii", request_id, kind) + body.encode() + b"\0\0"
        self.socket.sendall(struct.pack("<i", len(payload)) + payload)

    def receive(self):
        while True:
            if len(self.buffer) >= 4:
                size = struct.unpack("<i", self.buffer[:4])[0]
                if len(self.buffer) >= 4 + size:
                    frame, self.buffer = self.buffer[4:4 + size], self.buffer[4 + size:]
                    request_id, kind = struct.unpack("<ii", frame[:8])
                    return request_id, kind, frame[8:-2].decode("utf-8", "replace")
            chunk = self.socket.recv(65536)
            if not chunk:
                raise RuntimeError("RCON connection closed")
            self.buffer += chunk

    def reload(self, request_id):
        self.send(request_id, EXEC, "tw.reload")
        while True:
            got_id, kind, _ = self.receive()
            if got_id == request_id and kind == RESPONSE_VALUE:
                return

    def close(self):
        self.socket.close()


def sample(server, at, samples):
    point = {"at": at, "rss_kib": server.rss()}
    samples.append(point)
    print(json.dumps(point), flush=True)


def reloads(server, args):
    server.write_config(REFUSED)
    samples = []
    sample(server, 0, samples)
    rcon = Rcon(server.port) if args.via == "rcon" else None
    done = 0
    while done < args.count:
        batch = min(args.every, args.count - done)
        if rcon:
            for i in range(batch):
                rcon.reload(done + i + 2)
        else:
            server.console("tw.reload\n" * batch)
            server.wait_failed_chat(done + batch)
        done += batch
        sample(server, done, samples)
    if rcon:
        rcon.close()
    return samples, args.count


def config_texts():
    """Rewrites of every kind, each text new: valid, wrongly typed, broken off, not JSON."""
    n = 0
    while True:
        n += 1
        yield random.choice([
            f'{{"IntervalToKill": {n}, "IgnoreDinos": ["Blueprint\'/Game/A{n}.A{n}\'"]}}\n',
            f'{{"IntervalToKill": "x{n}"}}\n',
            f'{{"KillEvenIfAdultDino": {n}, "DroppedEggs": {{"MaxDroppedEggsNearby": "{n}"}}}}\n',
            f'{{"IntervalToKill": {n},\n  "IgnoreDinos": [\n',
            f'{{"IntervalToKill" {n}}}\n',
        ])


def rewrites(server, args):
    stop = threading.Event()
    counts = [0] * args.clients
    errors = []

    def writer():
        texts = config_texts()
        while not stop.is_set():
            server.write_config(next(texts))

    def client(index):
        try:
            rcon = Rcon(server.port)
            request_id = 1
            while not stop.is_set():
                request_id += 1
                rcon.reload(request_id)
                counts[index] += 1
            rcon.close()
        except Exception as error:  # reported below; the soak is then not valid
            errors.append(repr(error))

    threads = [threading.Thread(target=writer)]
    threads += [threading.Thread(target=client, args=(i,)) for i in range(args.clients)]
    samples = []
    sample(server, 0, samples)
    start = time.monotonic()
    for thread in threads:
        thread.start()
    while (elapsed := time.monotonic() - start) < args.seconds:
        time.sleep(min(args.every, args.seconds - elapsed))
        sample(server, round(time.monotonic() - start), samples)
    stop.set()
    for thread in threads:
        thread.join()
    if errors:
        raise RuntimeError("; ".join(errors))
    print(json.dumps({"reloads": sum(counts)}), flush=True)
    return samples, args.seconds


BODIES_CONFIG = '{"IntervalToKill": 10, "KillInsteadOfDestroy": true%s}\n'
STATUS = re.compile(r"(\d+) creatures, .* culled (\d+) .* died (\d+) .* game objects (\d+)")


def bodies(server, args):
    samples = []
    start = time.monotonic()
    while True:
        elapsed = time.monotonic() - start
        with server.lock:
            server.status = None
        server.console("status\n")
        with server.lock:
            if not server.lock.wait_for(lambda: server.status is not None, timeout=60):
                raise RuntimeError("no status line")
            creatures, culled, died, objects = map(int, STATUS.search(server.status).groups())
        point = {"at": round(elapsed), "rss_kib": server.rss(), "creatures": creatures,
                 "culled": culled, "died": died, "game_objects": objects}
        samples.append(point)
        print(json.dumps(point), flush=True)
        if elapsed >= args.seconds:
            return samples, args.seconds
        time.sleep(min(args.every, args.seconds - elapsed))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sim", help="path of tarnwick-sim")
    parser.add_argument("what", choices=["reloads", "rewrites", "bodies"])
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--via", choices=["console", "rcon"], default="console")
    parser.add_argument("--seconds", type=int, default=None)
    parser.add_argument("--clients", type=int, default=4)
    parser.add_argument("--every", type=int, default=None)
    parser.add_argument("--creatures", type=int, default=None)
    parser.add_argument("--kill-adults", action="store_true")
    args = parser.parse_args()
    defaults = {"reloads": (None, 10000, 50), "rewrites": (600, 10, 50),
                "bodies": (1800, 60, 20000)}[args.what]
    args.seconds = args.seconds if args.seconds is not None else defaults[0]
    args.every = args.every if args.every is not None else defaults[1]
    args.creatures = args.creatures if args.creatures is not None else defaults[2]
    config = '{"IntervalToKill": 300}\n'
    if args.what == "bodies":
        config = BODIES_CONFIG % (', "KillEvenIfAdultDino": true' if args.kill_adults else "")
    server = Server(args.sim, args.creatures, config)
    try:
        work = {"reloads": reloads, "rewrites": rewrites, "bodies": bodies}[args.what]
        samples, total = work(server, args)
    finally:
        server.stop()
    warm = next(s for s in samples if s["at"] >= total / 10)
    last = samples[-1]
    print(json.dumps({"warm_up": warm, "last": last,
                      "growth_kib": last["rss_kib"] - warm["rss_kib"],
                      "peak_kib": max(s["rss_kib"] for s in samples)}), flush=True)


if __name__ == "__main__":
    sys.exit(main())
