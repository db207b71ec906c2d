#!/usr/bin/env python3
"""Per-level fight durations from autoplay traces, and tables over many seeds.

  level_durations.py TRACE            one line per level: platform and boss fight seconds
  level_durations.py --table TRACE... per stage: median level seconds, platform fights (median,
                                      share within 10-30 s), boss fights (median, share within
                                      5-20 s), retries and stuck levels, over every trace given

A regular platform's fight runs from its first landing to its cleared event, a boss fight from
the final group's landing to the level's success; a level's seconds are its autoplay line's frames
at 60 a second (retries included).
"""
import statistics
import sys
from collections import defaultdict

from trace_lines import trace_lines

PLATFORM_RANGE = (10, 30)
BOSS_RANGE = (5, 20)


def levels(path):
    """Yields (stage, outcome, seconds, retries, platform fights, boss fights) per autoplay line."""
    plat_start = None
    boss_start = None
    plats, bosses = [], []
    for e in trace_lines(path):
        k = e.get('kind')
        n = e.get('name', '')
        if k == 'landing' and plat_start is None:
            plat_start = e['t']
        elif k == 'event' and n == 'PlatformController.PlatformClearedEvent':
            if plat_start is not None and boss_start is None:
                plats.append(e['t'] - plat_start)
            plat_start = None
        elif k == 'event' and n == 'PlayerController.FinalGroupLandedEvent':
            # After a lost boss fight the platform is played again: the fight that won counts.
            boss_start = e['t']
            plat_start = None
        elif k == 'event' and n == 'GameManager.LevelSuccessEvent':
            if boss_start is not None:
                bosses.append(e['t'] - boss_start)
        elif k == 'autoplay':
            yield (e['stage'], e['outcome'], e['frames'] / 60, e.get('retries', 0), plats, bosses)
            plats, bosses = [], []
            plat_start = None
            boss_start = None


def share(values, lo, hi):
    return sum(lo <= v <= hi for v in values) / len(values) if values else float('nan')


def med(values):
    return statistics.median(values) if values else float('nan')


def table(paths):
    by = defaultdict(lambda: {'level': [], 'plat': [], 'boss': [], 'retries': 0, 'stuck': 0})
    for path in paths:
        for stage, outcome, seconds, retries, plats, bosses in levels(path):
            s = by[stage]
            s['retries'] += retries
            if outcome != 'success':
                s['stuck'] += 1
                continue
            s['level'].append(seconds)
            s['plat'] += plats
            s['boss'] += bosses
    rows = []
    everything = {'level': [], 'plat': [], 'boss': [], 'retries': 0, 'stuck': 0}
    for stage in sorted(by):
        rows.append((str(stage), by[stage]))
        for key in ('level', 'plat', 'boss'):
            everything[key] += by[stage][key]
        everything['retries'] += by[stage]['retries']
        everything['stuck'] += by[stage]['stuck']
    rows.append(('all', everything))
    print('| stage | levels | level s (median) | platform s (median) | platform in 10-30 s '
          '| boss s (median) | boss in 5-20 s | retries | stuck |')
    print('|---|---|---|---|---|---|---|---|---|')
    for name, s in rows:
        print('| %s | %d | %.0f | %.1f | %.0f%% (%d) | %.1f | %.0f%% (%d) | %d | %d |' %
              (name, len(s['level']), med(s['level']), med(s['plat']),
               100 * share(s['plat'], *PLATFORM_RANGE), len(s['plat']), med(s['boss']),
               100 * share(s['boss'], *BOSS_RANGE), len(s['boss']), s['retries'], s['stuck']))
    plats = everything['plat']
    if plats:
        print('platform fights: %.1f-%.1f s; level: %.0f-%.0f s, %.0f%% within 60-120 s' %
              (min(plats), max(plats), min(everything['level']), max(everything['level']),
               100 * share(everything['level'], 60, 120)))


def main(argv):
    if len(argv) >= 2 and argv[1] == '--table':
        table(argv[2:])
        return
    for path in argv[1:]:
        for stage, outcome, seconds, retries, plats, bosses in levels(path):
            print('stage', stage, outcome, 's=%.0f' % seconds, 'retries', retries,
                  ' '.join('p:%.1f' % p for p in plats), ' '.join('b:%.1f' % b for b in bosses))


if __name__ == '__main__':
    main(sys.argv)
