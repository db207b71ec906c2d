#!/bin/sh
# Plays stages FIRST to LAST with the autoplay for each seed, six runs at a time, one trace per
# seed in OUT, then prints the per-stage table. SKYDROP_DATA names another data folder,
# SKYDROP_PLAYER the autoplay's player (best, the default, or human).
#   scripts/autoplay_seeds.sh OUT [SEEDS] [FIRST] [LAST]   (defaults: 12 seeds, stages 1-20)
set -eu
out=$1
seeds=${2:-12}
first=${3:-1}
last=${4:-20}
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${SKYDROP_BIN:-$here/build/skydrop}
data=${SKYDROP_DATA:-$here/data}
player=${SKYDROP_PLAYER:-best}
mkdir -p "$out"
seq 1 "$seeds" | xargs -P 6 -I{} sh -c \
  "cd '$here' && '$bin' --headless --autoplay $player --seed {} --stage $first \
   --levels $((last - first + 1)) --trace '$out/seed{}.jsonl' --settings :memory: --data '$data' \
   >'$out/seed{}.log' 2>&1 || echo 'seed {} exit' \$? >>'$out/failures'"
python3 "$here/scripts/level_durations.py" --table "$out"/seed*.jsonl
[ ! -s "$out/failures" ] || cat "$out/failures"
