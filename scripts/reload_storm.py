#!/usr/bin/env python3
"""Does serve's config check after "tw.reload" judge what the plugin read? A storm of reloads
against a config.json that keeps being replaced, every reply matched with its check.

    scripts/reload_storm.py SIM [--seconds 60] [--clients 4] [--in-place]

A `tarnwick-sim serve` of its own (50 creatures, a temporary folder, RCON on a free loopback
port). For SECONDS, one writer replaces config.json as fast as it can, in turn with a file the
plugin accepts and one it refuses (a value of the wrong type, or text that is not JSON), each
written beside it and moved over it as editors save (--in-place: written into the file itself);
meanwhile CLIENTS RCON connections each send "tw.reload" with request ids of their own and wait for
the reply, again and again. serve prints a config check after each reload, naming the request it
follows; a check disagrees when it says "accepted by the plugin" and the plugin answered "Tarnwick:
Failed to reload config", or the other way round. Prints one JSON line: the reloads, the checks
matched, the disagreements and a few of them. Exit status 1 when any reply has no check or any
check disagrees.
"""

import argparse
import json
import os
import re
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_soak import Rcon, Server  # noqa: E402  (the soak's server and RCON client)

ACCEPTED = "Tarnwick: Reloaded config"
REFUSED = "Tarnwick: Failed to reload config"
CHECK = re.compile(r"Config check at tw\.reload over RCON \(request (-?\d+)\) at \d+ s:")


def texts():
    """Files in turn: one the plugin takes, one it refuses; each text new."""
    n = 0
    while True:
        n += 1
        yield f'{{"IntervalToKill": {300 + n % 1000}, "DroppedEggs": {{"LimitDroppedEggCount": true}}}}\n'
        yield (f'{{"IntervalToKill": "{n}"}}\n' if n % 2 else
               f'{{"IntervalToKill": {n},\n  "IgnoreDinos": [\n')


class CheckedServer(Server):
    """The soak's server, also keeping the verdict of each check by the request it follows."""

    def __init__(self, sim):
        self.verdicts = {}
        self._pending = None
        super().__init__(sim, 50)

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace")
            with self.lock:
                if self._pending is not None:
                    self.verdicts[self._pending] = line.strip()
                    self._pending = None
                elif match := CHECK.match(line):
                    self._pending = int(match.group(1))
                if self.port is None and (match := re.search(r"RCON listening on 127\.0\.0\.1:(\d+)", line)):
                    self.port = int(match.group(1))
                if line.startswith("Ready."):
                    self.ready = True
                self.lock.notify_all()


def storm(server, seconds, clients, in_place):
    stop = threading.Event()
    replies = {}  # request id: the plugin's reply
    errors = []
    config = server.config
    staged = config + ".new"

    def writer():
        for text in texts():
            if stop.is_set():
                return
            if in_place:
                server.write_config(text)
            else:
                with open(staged, "w") as out:
                    out.write(text)
                os.replace(staged, config)

    def client(index):
        try:
            rcon = Rcon(server.port)
            request_id = (index + 1) * 100_000_000
            while not stop.is_set():
                request_id += 1
                rcon.send(request_id, 2, "tw.reload")
                while True:
                    got_id, kind, body = rcon.receive()
                    if got_id == request_id and kind == 0:
                        replies[request_id] = body
                        break
            rcon.close()
        except Exception as error:  # reported below; the storm is then not valid
            errors.append(f"client {index}: {error!r}")

    threads = [threading.Thread(target=writer)]
    threads += [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for thread in threads:
        thread.start()
    time.sleep(seconds)
    stop.set()
    for thread in threads:
        thread.join()
    if errors:
        raise RuntimeError("; ".join(errors))
    return replies


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sim", help="path of tarnwick-sim")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--clients", type=int, default=4)
    parser.add_argument("--in-place", action="store_true")
    args = parser.parse_args()
    server = CheckedServer(args.sim)
    try:
        replies = storm(server, args.seconds, args.clients, args.in_place)
        # Every check follows its reply; the last ones may still be on their way.
        deadline = time.monotonic() + 60
        with server.lock:
            server.lock.wait_for(lambda: all(i in server.verdicts for i in replies),
                                 timeout=max(0, deadline - time.monotonic()))
            verdicts = dict(server.verdicts)
    finally:
        server.stop()
    unchecked = [i for i in replies if i not in verdicts]
    disagreements = []
    counts = {"accepted": 0, "refused": 0}
    for request_id, reply in replies.items():
        verdict = verdicts.get(request_id)
        if verdict is None:
            continue
        accepted = verdict.startswith("accepted by the plugin")
        counts["accepted" if reply == ACCEPTED else "refused"] += 1
        if accepted != (reply == ACCEPTED) or reply not in (ACCEPTED, REFUSED):
            disagreements.append({"request": request_id, "reply": reply, "check": verdict})
    print(json.dumps({"seconds": args.seconds, "clients": args.clients,
                      "writes": "in place" if args.in_place else "replaced",
                      "reloads": len(replies), "replies": counts, "checked": len(replies) - len(unchecked),
                      "unchecked": len(unchecked), "disagreements": len(disagreements),
                      "examples": disagreements[:3]}), flush=True)
    return 1 if unchecked or disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
