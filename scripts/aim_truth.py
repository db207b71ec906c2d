#!/usr/bin/env python3
"""Does the aim line light exactly the gates the shot's group passes?

Plays stages headless with random drags (one `--input` script per stage and seed), one group in
the air at a time, and holds each `shot` trace line's `lit` list against the `gate` lines its
group writes before it lands (or before the next shot). Prints, per stage and in all, the shots
whose two sets of gates (function and value, counted) are equal; a shot whose platform is cleared
while its group is in the air is left out (the group vanishes without passing the rest).

  scripts/aim_truth.py [--bin build-release/skydrop] [--stages 1,4,10] [--seeds 8]
                       [--shots 30] [--keep DIR] [--show N]
"""

import argparse
import collections
import json
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 720, 1280
# The menu's start tap, then the first drag once the doors have opened.
START_FRAME, FIRST_SHOT = 60, 420
# A release this many frames after the last one finds that group landed (2 s of flight at
# 1/60 s) and the next one loaded (1 s of reload).
SHOT_SPACING = 130


def drag_script(rng, shots):
    """A tap on the menu, then `shots` drags: press, wander, release."""
    events = [{"frame": START_FRAME, "type": "down", "x": WIDTH / 2, "y": HEIGHT / 2},
              {"frame": START_FRAME + 2, "type": "up", "x": WIDTH / 2, "y": HEIGHT / 2}]
    release = FIRST_SHOT
    for _ in range(shots):
        moves = rng.randint(3, 30)
        press = release + SHOT_SPACING - moves - 1
        x, y = rng.uniform(40, WIDTH - 40), rng.uniform(200, HEIGHT - 200)
        events.append({"frame": press, "type": "down", "x": x, "y": y})
        for i in range(moves):
            # Steps a finger makes in a frame, now and then a long sweep across the ring.
            reach = 120 if rng.random() < 0.2 else 25
            x = min(max(x + rng.uniform(-reach, reach), 0), WIDTH - 1)
            y = min(max(y + rng.uniform(-reach, reach), 0), HEIGHT - 1)
            events.append({"frame": press + 1 + i, "type": "move", "x": x, "y": y})
        release = press + moves + 1
        events.append({"frame": release, "type": "up", "x": x, "y": y})
    return events, release + SHOT_SPACING


def shots_of(trace_path):
    """(lit, passed) per shot whose group came down or was cut to nothing, each a Counter of
    (function, value), and the number of shots whose platform was cleared under them (their
    group vanished in the air, passing what it had no time to pass)."""
    shots = []
    vanished = 0
    current = None
    with open(trace_path) as f:
        for text in f:
            line = json.loads(text)
            kind = line.get("kind")
            if kind == "shot":
                if current:
                    vanished += 1
                lit = collections.Counter((g["function"], g["value"]) for g in line["lit"])
                current = {"frame": line["frame"], "lit": lit, "passed": collections.Counter()}
            elif kind == "gate" and current:
                current["passed"][(line["function"], line["value"])] += 1
            elif kind == "landing" and current:
                shots.append(current)
                current = None
    if current:
        vanished += 1
    return shots, vanished


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build-release", "skydrop"))
    parser.add_argument("--data", default=os.path.join(ROOT, "data"))
    parser.add_argument("--stages", default="1,4,10", help="build indices")
    parser.add_argument("--seeds", type=int, default=24)
    parser.add_argument("--shots", type=int, default=30, help="drags per run")
    parser.add_argument("--keep", help="keep input scripts and traces in this folder")
    parser.add_argument("--show", type=int, default=3, help="mismatches to print per stage")
    args = parser.parse_args()

    work = args.keep or tempfile.mkdtemp(prefix="aim_truth.")
    os.makedirs(work, exist_ok=True)
    total = equal = 0
    for stage in [int(s) for s in args.stages.split(",")]:
        stage_total = stage_equal = stage_vanished = 0
        shown = 0
        for seed in range(1, args.seeds + 1):
            rng = random.Random(stage * 1000 + seed)
            events, frames = drag_script(rng, args.shots)
            base = os.path.join(work, f"stage{stage}_seed{seed}")
            with open(base + ".input.json", "w") as f:
                json.dump(events, f)
            cmd = [args.bin, "--headless", "--data", args.data, "--stage", str(stage),
                   "--seed", str(seed), "--frames", str(frames), "--input", base + ".input.json",
                   "--trace", base + ".trace.jsonl", "--settings", base + ".settings.db"]
            run = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                sys.exit(f"{' '.join(cmd)}: exit {run.returncode}\n{run.stderr}")
            shots, vanished = shots_of(base + ".trace.jsonl")
            stage_vanished += vanished
            for shot in shots:
                stage_total += 1
                if shot["lit"] == shot["passed"]:
                    stage_equal += 1
                elif shown < args.show:
                    shown += 1
                    print(f"  stage {stage} seed {seed} frame {shot['frame']}: "
                          f"lit {sorted(shot['lit'].elements())} "
                          f"passed {sorted(shot['passed'].elements())}")
        share = 100.0 * stage_equal / stage_total if stage_total else 0.0
        print(f"stage {stage}: {stage_equal} of {stage_total} shots lit what they passed "
              f"({share:.1f}%); {stage_vanished} more ended by the platform's clearing")
        total += stage_total
        equal += stage_equal
    share = 100.0 * equal / total if total else 0.0
    print(f"all: {equal} of {total} shots ({share:.1f}%)")
    if not args.keep:
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)


if __name__ == "__main__":
    main()
