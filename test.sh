#!/usr/bin/env bash
# Install what is missing, build with AddressSanitizer and UBSan into build-test/, run every test,
# then run them again in a Release build in build-release/, fuzz each target briefly, then play
# the WebAssembly build in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
skydrop_install_deps
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSKYDROP_SANITIZE=ON -DSKYDROP_BENCH=OFF >/dev/null
cmake --build build-test -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
./build-test/skydrop check data
(cd build-test && ctest --output-on-failure -j"$(nproc)" "$@")
# The same tests optimised: a Release build reuses memory and reorders work in ways the sanitizer
# build hides, so a test that passes by luck there fails here.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DSKYDROP_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
(cd build-release && ctest --output-on-failure -j"$(nproc)" "$@")
# Every fuzz target for a few seconds from its seeds: the data loader, input scripts, layers and
# the settings store must survive what the mutations make of the shipped files.
scripts/fuzz.sh --bounded
# The WebAssembly build played in headless Chromium: the menu, a tap, a shot, the autoplay's stage
# and a reload keeping the progress. Its libraries are cached after the first run.
scripts/web/browser_test.sh
