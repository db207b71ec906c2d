#!/usr/bin/env bash
# Install what is missing, build with AddressSanitizer and UBSan into build-test/, run every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
skydrop_install_deps
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSKYDROP_SANITIZE=ON -DSKYDROP_BENCH=OFF >/dev/null
cmake --build build-test -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
./build-test/skydrop check data
cd build-test && ctest --output-on-failure -j"$(nproc)" "$@"
