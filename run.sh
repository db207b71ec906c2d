#!/usr/bin/env bash
# Install what is missing, build Release into build/, and play. Options go to the game.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
skydrop_install_deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSKYDROP_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target skydrop
exec ./build/skydrop "$@"
