#!/usr/bin/env python3
"""Writes a populated scenario for `tarnwick-sim run`: CREATURES generated creatures spread over
HOURS simulated hours (a populate event every five minutes), a tamed pair of egg-layers mating
every minute beside eggs that are dropped and picked up, babies that grow up or are tamed, and a
switch from destroying to killing halfway, put in force by a reload. Used to measure the run and
its HTML page on a large population:

  scripts/make_populated_scenario.py --creatures 1000000 --hours 6 > /tmp/populated.json
  build/tarnwick-sim run /tmp/populated.json --html /tmp/populated.html
"""
import argparse
import json
import sys

DODO = "/Game/PrimalEarth/Dinos/Dodo/Dodo_Character_BP.Dodo_Character_BP_C"
REX_ENTRY = "Blueprint'/Game/PrimalEarth/Dinos/Rex/Rex_Character_BP.Rex_Character_BP'"
POPULATE_EVERY = 300
NAMED_EVERY = 600


def config(kill):
    return {
        "IntervalToKill": 300,
        "KillInsteadOfDestroy": kill,
        "IgnoreDinos": [REX_ENTRY],
        "DroppedEggs": {"LimitDroppedEggCount": True, "MaxDroppedEggsNearby": 2,
                        "CheckForEggsRange": 1000.0},
    }


def scenario(creatures, hours):
    until = hours * 3600
    waves = max(1, until // POPULATE_EVERY)
    events = [
        {"at": 0, "spawn": {"name": "hen", "class": DODO, "team": 51234, "lays_eggs": True,
                            "location": [5000, 0, 0]}},
        {"at": 0, "spawn": {"name": "cock", "class": DODO, "team": 51234,
                            "location": [5100, 0, 0]}},
    ]
    for wave in range(waves):
        count = creatures // waves + (1 if wave < creatures % waves else 0)
        events.append({"at": wave * POPULATE_EVERY,
                       "populate": {"count": count, "seed": 1000 + wave}})
    # Eggs are dropped beside the pair every minute for ten minutes, none for the next ten, each
    # picked up five minutes after it fell: matings are refused while two or more lie in range.
    for at in range(0, until + 1, 60):
        events.append({"at": at, "mate": {"creature": "hen", "mate": "cock"}})
        egg = f"egg{at}"
        if (at // 600) % 2 == 0:
            events.append({"at": at, "drop_item": {"name": egg, "location": [5200, 0, 0],
                                                   "hatches": DODO}})
            events.append({"at": min(at + 300, until), "remove_item": egg})
    # Named babies: some grow up before their check, some are tamed, the rest are culled.
    for i, at in enumerate(range(NAMED_EVERY, until - 300, NAMED_EVERY)):
        name = f"chick{i}"
        events.append({"at": at, "spawn": {"name": name, "class": DODO, "baby": True}})
        if i % 3 == 1:
            events.append({"at": at + 100, "set": {"name": name, "baby": False}})
        elif i % 3 == 2:
            events.append({"at": at + 100, "set": {"name": name, "team": 60000 + i}})
    half = until // 2
    events.append({"at": half, "comment": "from now on culled creatures are killed",
                   "write_config": config(True)})
    events.append({"at": half + 1, "console": {"command": "tw.reload", "player": "Admin"}})
    events.sort(key=lambda e: e["at"])
    return {
        "description": f"{creatures:,} generated creatures over {hours} simulated hours, a "
                       "tamed pair of egg-layers mating every minute, and a switch from "
                       "destroying to killing halfway.",
        "start_time": 1800000000,
        "until": until,
        "config": config(False),
        "events": events,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--creatures", type=int, default=1000000)
    parser.add_argument("--hours", type=int, default=6)
    args = parser.parse_args()
    if args.creatures < 0 or args.hours < 1:
        parser.error("--creatures must be 0 or more and --hours 1 or more")
    json.dump(scenario(args.creatures, args.hours), sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
