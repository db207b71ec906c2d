#!/usr/bin/env python3
"""The balance table and curve from one-level autoplay traces (scripts/balance.sh runs them).

  balance_report.py [--out DIR] [--player TEXT] [--seeds N] TRACE...
  balance_report.py --taps [--out DIR] TRACE...   DIR/taps.md from runs of plain taps

Writes DIR/table.md (default balance/) and DIR/curve.png (when matplotlib is there). Per stage:
level seconds (the autoplay line's frames at 60 a second), the first-try win rate (a level won
with no platform started again), retries and shots per level, platform fights (`fight` lines of
regular platforms that were won: first landing to cleared), boss fights (every `fight` line of
the boss platform, won or lost: final landing to the end) and the first-try boss win rate (the
level's first boss fight won), with the merged counts of the first `boss` line.
"""
import argparse
import os
import statistics
import sys
from collections import defaultdict

from trace_lines import trace_lines

TARGETS = {
    'level': (60, 120),
    'platform': (8, 25),
    'boss': (8, 20),
}


def read_level(path):
    """One level's figures from its trace, or None when the trace holds no autoplay line."""
    level = {'fights': [], 'bosses': [], 'merged': None, 'seconds': None}
    for e in trace_lines(path):
        k = e.get('kind')
        if k == 'fight':
            (level['bosses'] if e['boss'] else level['fights']).append((e['seconds'], e['won']))
        elif k == 'boss' and level['merged'] is None:
            level['merged'] = (e['allies'], e['enemies'])
        elif k == 'autoplay':
            level.update(stage=e['stage'], won=e['outcome'] == 'success',
                         seconds=e['frames'] / 60, retries=e['retries'], shots=e['shots'])
            return level
    return None


def read_taps(path):
    """(stage, regular platforms cleared at their first try, platforms cleared at all, fights
    lost, indices of the platforms cleared at their first try) of a run of plain taps, or
    None."""
    stage, first, cleared, lost = None, 0, 0, set()
    losses = 0
    firsts = []
    for e in trace_lines(path):
        if e.get('kind') == 'scene' and stage is None:
            stage = e['index']
        elif e.get('kind') == 'fight' and not e['boss']:
            if e['won']:
                cleared += 1
                if e['platform'] not in lost:
                    first += 1
                    firsts.append(e['platform'])
            else:
                lost.add(e['platform'])
                losses += 1
    return None if stage is None else (stage, first, cleared, losses, firsts)


def write_taps(runs, path):
    by = defaultdict(list)
    for stage, *figures in runs:
        by[stage].append(figures)
    lines = ['# Plain taps', '',
             'A tap at the screen\'s centre every 1.5 s for 120 s of play, no aiming '
             '(`scripts/balance.sh --player taps`): the regular platforms it cleared, at their '
             'first try (three shots) and at all (trying again and again). By platform: the runs '
             'that cleared the first, second, ... regular platform at its first try (a later '
             'platform is only reached once the one before it is cleared).', '',
             '| stage | runs | cleared at first try | by platform | runs that cleared any '
             '| fights lost |',
             '|---|---|---|---|---|---|']
    for stage in sorted(by):
        rs = by[stage]
        platforms = max((max(p, default=-1) for *_, p in rs), default=-1) + 1
        split = ' / '.join(str(sum(i in p for *_, p in rs)) for i in range(platforms)) or '-'
        lines.append('| %d | %d | %d | %s | %d | %d |' % (
            stage, len(rs), sum(f for f, c, l, p in rs), split, sum(c > 0 for f, c, l, p in rs),
            sum(l for f, c, l, p in rs)))
    with open(path, 'w') as f:
        f.write('\n'.join(lines + ['']))


def quartiles(values):
    """(first quartile, median, third quartile), or None for no values."""
    if not values:
        return None
    if len(values) == 1:
        return (values[0],) * 3
    q = statistics.quantiles(values, n=4, method='inclusive')
    return (q[0], q[1], q[2])


def stage_rows(levels):
    by = defaultdict(list)
    for level in levels:
        by[level['stage']].append(level)
    rows = []
    for stage in sorted(by):
        ls = by[stage]
        won = [l for l in ls if l['won']]
        bosses = [l['bosses'][0] for l in ls if l['bosses']]
        merged = [l['merged'] for l in ls if l['merged']]
        rows.append({
            'stage': stage,
            'levels': len(ls),
            'stuck': len(ls) - len(won),
            'first_try': sum(l['won'] and l['retries'] == 0 for l in ls) / len(ls),
            'level': quartiles([l['seconds'] for l in won]),
            'retries': statistics.mean(l['retries'] for l in ls),
            'shots': statistics.median(l['shots'] for l in ls),
            'platform': quartiles([s for l in ls for s, w in l['fights'] if w]),
            'platform_lost': sum(not w for l in ls for s, w in l['fights']),
            'boss': quartiles([s for l in ls for s, w in l['bosses']]),
            'boss_first': (sum(w for s, w in bosses) / len(bosses)) if bosses else None,
            'allies': statistics.median(a for a, e in merged) if merged else None,
            'enemies': statistics.median(e for a, e in merged) if merged else None,
        })
    return rows


def q_text(q):
    return '-' if q is None else '%.0f (%.0f-%.0f)' % (q[1], q[0], q[2])


def pct(v):
    return '-' if v is None else '%.0f%%' % (100 * v)


def num(v, fmt='%.0f'):
    return '-' if v is None else fmt % v


def write_table(rows, path, player, seeds):
    lines = [
        '# Balance',
        '',
        'Player: %s; %s seeds a stage, one level each from a fresh settings file '
        '(`scripts/balance.sh`). Seconds as median (quartiles). First try: won with no platform '
        'started again. Boss first: the level\'s first boss fight won. Merged: median allies '
        'against enemies at the first final landing.' % (player, seeds),
        '',
        '| stage | levels | level s | first try | retries | shots | platform fight s '
        '| lost fights | boss fight s | boss first | merged | stuck |',
        '|---|---|---|---|---|---|---|---|---|---|---|---|',
    ]
    for r in rows:
        merged = '-' if r['allies'] is None else '%.0f vs %.0f' % (r['allies'], r['enemies'])
        lines.append('| %d | %d | %s | %s | %.2f | %s | %s | %d | %s | %s | %s | %d |' % (
            r['stage'], r['levels'], q_text(r['level']), pct(r['first_try']), r['retries'],
            num(r['shots']), q_text(r['platform']), r['platform_lost'], q_text(r['boss']),
            pct(r['boss_first']), merged, r['stuck']))
    lines += ['', 'Targets: level %d-%d s, platform fights %d-%d s, boss fights %d-%d s (medians).'
              % (TARGETS['level'] + TARGETS['platform'] + TARGETS['boss']), '']
    with open(path, 'w') as f:
        f.write('\n'.join(lines))


def write_curve(rows, path, player):
    try:
        import matplotlib
        matplotlib.use('Agg')
        import matplotlib.pyplot as plt
    except ImportError:
        print('balance_report: no matplotlib, so no chart; install python3-matplotlib '
              '(scripts/deps.sh: skydrop_install_report_deps)', file=sys.stderr)
        return False
    stages = [r['stage'] for r in rows]
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(9, 7), sharex=True)
    top.plot(stages, [100 * r['first_try'] for r in rows], 'o-', label='first-try level win')
    top.plot([r['stage'] for r in rows if r['boss_first'] is not None],
             [100 * r['boss_first'] for r in rows if r['boss_first'] is not None], 's--',
             label='first-try boss win')
    top.set_ylabel('%')
    top.set_ylim(0, 105)
    top.grid(alpha=0.3)
    top.legend(loc='lower left')
    top.set_title('Skydrop balance (%s)' % player)

    def band(key, style, label):
        have = [r for r in rows if r[key]]
        xs = [r['stage'] for r in have]
        bottom.plot(xs, [r[key][1] for r in have], style, label=label)
        bottom.fill_between(xs, [r[key][0] for r in have], [r[key][2] for r in have], alpha=0.15)

    band('level', 'o-', 'level')
    band('platform', 's-', 'platform fight')
    band('boss', '^-', 'boss fight')
    lo, hi = TARGETS['level']
    bottom.axhspan(lo, hi, color='tab:blue', alpha=0.05)
    bottom.set_ylabel('seconds (median, quartiles)')
    bottom.set_xlabel('stage')
    bottom.set_xticks(stages)
    bottom.grid(alpha=0.3)
    bottom.legend(loc='upper left')
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    return True


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', default='balance')
    parser.add_argument('--player', default='?')
    parser.add_argument('--seeds', default='?')
    parser.add_argument('--taps', action='store_true')
    parser.add_argument('traces', nargs='*')
    args = parser.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    if args.taps:
        runs = [r for r in (read_taps(p) for p in args.traces if os.path.exists(p)) if r]
        if not runs:
            print('balance_report: no trace of a stage', file=sys.stderr)
            return 1
        path = os.path.join(args.out, 'taps.md')
        write_taps(runs, path)
        with open(path) as f:
            print(f.read())
        return 0
    levels, unread = [], 0
    for path in args.traces:
        level = read_level(path) if os.path.exists(path) else None
        if level is None:
            unread += 1
        else:
            levels.append(level)
    if not levels:
        print('balance_report: no trace with an autoplay line', file=sys.stderr)
        return 1
    rows = stage_rows(levels)
    table = os.path.join(args.out, 'table.md')
    write_table(rows, table, args.player, args.seeds)
    with open(table) as f:
        print(f.read())
    if write_curve(rows, os.path.join(args.out, 'curve.png'), args.player):
        print('wrote %s and %s' % (table, os.path.join(args.out, 'curve.png')))
    if unread:
        print('balance_report: %d traces without an autoplay line (the run failed)' % unread,
              file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
