#!/usr/bin/env bash
# Plays many levels in a row with the autoplay and reports whether the game stays fit for a long
# session.
#   scripts/soak.sh [LEVELS]            Release build/: bench/soak in one process (default 1000
#                                       levels): each level's median and worst frame, and the
#                                       resident memory and heap in use at levels 10, 100, 1,000
#   scripts/soak.sh --sanitize [LEVELS] the ASan+UBSan build-test/ game, headless with
#                                       --autoplay --levels LEVELS (default 50); any error ends it
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
skydrop_install_deps
if [ "${1:-}" = "--sanitize" ]; then
  levels="${2:-50}"
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSKYDROP_SANITIZE=ON -DSKYDROP_BENCH=OFF >/dev/null
  cmake --build build-test -j"$(nproc)" --target skydrop >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ./build-test/skydrop --headless --autoplay --levels "$levels" --stage 1 --seed 3 \
    --settings :memory: --trace build-test/soak.jsonl
  echo "soak: $levels levels under the sanitizers ended clean ($(grep -c '"kind":"autoplay"' build-test/soak.jsonl) level lines)"
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)" --target bench_soak >/dev/null
  ./build/bench/soak --levels "${1:-1000}"
fi
