#!/usr/bin/env bash
# The balance report: plays every stage of the build (or --stages A-B) over N seeds, one level per
# headless autoplay process with a fresh settings file, and writes balance/table.md and
# balance/curve.png from the traces (scripts/balance_report.py).
#   scripts/balance.sh [--seeds N] [--player human|best|taps] [--aim-noise PX] [--stages A-B]
#                      [--jobs J] [--out DIR] [--keep DIR]
# Defaults: 12 seeds, the human player, every stage, half the machine's cores, out balance/.
# --player taps plays no autoplay: it taps the screen's centre every 1.5 s for 120 s of each stage
# and writes DIR/taps.md, the regular platforms such taps cleared (none should, after stage 1).
# --keep DIR keeps the traces there (else a temporary folder, removed at the end).
# SKYDROP_BIN names the game (default build-release/skydrop, else build/skydrop), SKYDROP_DATA the
# data folder (default data/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

seeds=12
player=human
noise=""
stages=""
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
out=balance
keep=""
usage() { sed -n '5,9p' "$0" | sed 's/^# *//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --seeds) seeds=$2 ;;
    --player) player=$2 ;;
    --aim-noise) noise=$2 ;;
    --stages) stages=$2 ;;
    --jobs) jobs=$2 ;;
    --out) out=$2 ;;
    --keep) keep=$2 ;;
    *) usage ;;
  esac
  shift 2
done
case "$player" in human|best|taps) ;; *) echo "balance.sh: --player is human, best or taps" >&2; exit 2 ;; esac
[[ "$seeds" =~ ^[0-9]+$ && "$seeds" -ge 1 ]] || { echo "balance.sh: bad --seeds $seeds" >&2; exit 2; }
[[ "$jobs" =~ ^[0-9]+$ && "$jobs" -ge 1 ]] || { echo "balance.sh: bad --jobs $jobs" >&2; exit 2; }

bin=${SKYDROP_BIN:-}
if [ -z "$bin" ]; then
  bin=build-release/skydrop
  [ -x "$bin" ] || bin=build/skydrop
fi
[ -x "$bin" ] || { echo "balance.sh: no game at $bin; build it first (./run.sh or cmake)" >&2; exit 2; }
data=${SKYDROP_DATA:-data}

# The stage count is the build list's length less the boot scene.
count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["scenes"]) - 1)' \
  "$data/build.json")
first=1
last=$count
if [ -n "$stages" ]; then
  [[ "$stages" =~ ^([0-9]+)(-([0-9]+))?$ ]] || { echo "balance.sh: --stages is A-B" >&2; exit 2; }
  first=${BASH_REMATCH[1]}
  last=${BASH_REMATCH[3]:-$first}
fi
if [ "$first" -lt 1 ] || [ "$last" -gt "$count" ] || [ "$first" -gt "$last" ]; then
  echo "balance.sh: stages $first-$last outside the build's 1-$count" >&2
  exit 2
fi

# The report needs matplotlib for its chart; deps.sh keeps that list apart from the build's.
# A python3 first on the PATH (a virtual env, pyenv) may not see Debian's package: Debian's own
# python3 is asked next.
source scripts/deps.sh
py=python3
if ! python3 -c 'import matplotlib' 2>/dev/null; then
  py=/usr/bin/python3
  "$py" -c 'import matplotlib' 2>/dev/null || skydrop_install_report_deps
fi

if [ -n "$keep" ]; then
  traces=$keep
  mkdir -p "$traces"
  rm -f "$traces"/s*-k*.jsonl "$traces"/s*-k*.db "$traces"/failures
else
  traces=$(mktemp -d /tmp/skydrop-balance.XXXXXX)
  trap 'rm -rf "$traces"' EXIT
fi

autoplay=(--autoplay)
[ "$player" = best ] || autoplay+=("$player")
[ -z "$noise" ] || autoplay+=(--aim-noise "$noise")
if [ "$player" = taps ]; then
  # The start tap, then a tap at the centre of the 720x1280 screen every 90 frames.
  "$py" -c 'import json, sys
taps = [{"frame": f + d, "type": t, "x": 360, "y": 640}
        for f in range(60, 7200, 90) for d, t in ((0, "down"), (2, "up"))]
json.dump(taps, open(sys.argv[1], "w"))' "$traces/taps.json"
  autoplay=(--frames 7200 --input "$traces/taps.json")
else
  autoplay+=(--levels 1)
fi

echo "balance: stages $first-$last, $seeds seeds, player $player, $jobs jobs, $bin" >&2
export SKYDROP_BALANCE_BIN=$bin SKYDROP_BALANCE_DATA=$data SKYDROP_BALANCE_DIR=$traces
export SKYDROP_BALANCE_PLAYER="${autoplay[*]}"
for s in $(seq "$first" "$last"); do
  for k in $(seq 1 "$seeds"); do echo "$s $k"; done
done | xargs -P "$jobs" -L 1 sh -c '
  dir=$SKYDROP_BALANCE_DIR
  # The player option and its words, split on purpose.
  "$SKYDROP_BALANCE_BIN" --headless $SKYDROP_BALANCE_PLAYER --stage "$1" \
    --seed "$2" --data "$SKYDROP_BALANCE_DATA" --settings "$dir/s$1-k$2.db" \
    --trace "$dir/s$1-k$2.jsonl" >/dev/null 2>&1 ||
    echo "stage $1 seed $2: exit $?" >>"$dir/failures"
  rm -f "$dir/s$1-k$2.db"' sh

label="$player"
[ -z "$noise" ] || label="$player, aim noise $noise px"
mkdir -p "$out"
"$py" scripts/balance_report.py --out "$out" --player "$label" --seeds "$seeds" \
  $([ "$player" != taps ] || echo --taps) \
  "$traces"/s*-k*.jsonl
if [ -s "$traces/failures" ]; then
  echo "runs that did not end well (a stuck level exits 1):" >&2
  cat "$traces/failures" >&2
fi
