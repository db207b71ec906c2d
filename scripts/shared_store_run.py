#!/usr/bin/env python3
"""Two headless autoplay games on one settings file while a third connection takes the write lock
in turns: counts the level steps that did not reach the file.

usage: scripts/shared_store_run.py [SKYDROP] [LEVELS] [HOLD_S] [FREE_S]
Every level a game passes adds one to n_cumulativeStages, which starts at 1, so the file must end
at 1 + 2 * LEVELS. Exit 0 when no step was lost.
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time


def main():
    skydrop = sys.argv[1] if len(sys.argv) > 1 else "build-release/skydrop"
    levels = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    hold = float(sys.argv[3]) if len(sys.argv) > 3 else 0.3
    free = float(sys.argv[4]) if len(sys.argv) > 4 else 0.1
    folder = tempfile.mkdtemp(prefix="skydrop-shared-store-")
    store = os.path.join(folder, "settings.db")
    # The file exists before the games and the locker meet on it.
    subprocess.run([skydrop, "--headless", "--frames", "1", "--settings", store],
                   check=True, capture_output=True)

    stop = threading.Event()
    turns = [0]

    def locker():
        db = sqlite3.connect(store, isolation_level=None, timeout=10)
        while not stop.is_set():
            db.execute("BEGIN IMMEDIATE")
            turns[0] += 1
            time.sleep(hold)
            db.execute("COMMIT")
            time.sleep(free)
        db.close()

    thread = threading.Thread(target=locker)
    thread.start()
    games = [subprocess.Popen([skydrop, "--headless", "--autoplay", "--levels", str(levels),
                               "--seed", str(seed), "--settings", store],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
             for seed in (1, 2)]
    outputs = [game.communicate()[0] for game in games]
    stop.set()
    thread.join()

    db = sqlite3.connect(store)
    stored = db.execute(
        "SELECT value FROM settings WHERE key = 'n_cumulativeStages'").fetchone()[0]
    db.close()
    expected = 1 + 2 * levels
    locked = sum(out.count("database is locked") for out in outputs)
    kept = sum(out.count("kept in memory and retried") for out in outputs)
    lost = sum(out.count("could not be saved") for out in outputs)
    print(f"games exit {[g.returncode for g in games]}, locker turns {turns[0]}")
    print(f"n_cumulativeStages {stored}, expected {expected}: steps lost {expected - stored}")
    print(f"writes kept for a retry {kept}, 'database is locked' lines {locked}, "
          f"reported lost {lost}")
    return 0 if stored == expected and all(g.returncode == 0 for g in games) else 1


if __name__ == "__main__":
    sys.exit(main())
