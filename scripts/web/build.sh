#!/usr/bin/env bash
# Builds the WebAssembly game into build-web/: the libraries once (cached by version), then the
# game with emscripten's CMake toolchain, the data folder packed beside it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$SKYDROP_ROOT/scripts/web/sources.sh"
libs="$("$SKYDROP_ROOT/scripts/web/libraries.sh")"

web_log "building the game into $SKYDROP_WEB_OUT"
mkdir -p "$SKYDROP_WEB_OUT"
# Configured once; a later run only builds what changed.
if [ ! -f "$SKYDROP_WEB_OUT/cmake/build.ninja" ] ||
  ! grep -qxF "SKYDROP_WEB_LIBS:PATH=$libs" "$SKYDROP_WEB_OUT/cmake/CMakeCache.txt"; then
  emcmake cmake -S "$SKYDROP_ROOT/scripts/web" -B "$SKYDROP_WEB_OUT/cmake" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DSKYDROP_WEB_LIBS="$libs" -DSKYDROP_WEB_OUT="$SKYDROP_WEB_OUT" \
    >"$SKYDROP_WEB_OUT/configure.log" 2>&1 || {
    cat "$SKYDROP_WEB_OUT/configure.log" >&2
    exit 1
  }
fi
cmake --build "$SKYDROP_WEB_OUT/cmake" -j"$SKYDROP_WEB_JOBS"
# The bare address opens the game.
cat >"$SKYDROP_WEB_OUT/index.html" <<'HTML'
<!doctype html>
<meta http-equiv="refresh" content="0; url=skydrop.html">
<a href="skydrop.html">Skydrop</a>
HTML
