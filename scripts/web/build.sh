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

# ---- installable and offline: icons, manifest, service worker ----
# The home-screen icons, painted from the game's own sprites by a tool of this build.
node --no-experimental-fetch "$SKYDROP_WEB_OUT/cmake/app_icons.js" "$SKYDROP_WEB_OUT"
cat >"$SKYDROP_WEB_OUT/manifest.webmanifest" <<'JSON'
{
  "name": "Skydrop",
  "short_name": "Skydrop",
  "start_url": "skydrop.html",
  "scope": "./",
  "display": "standalone",
  "orientation": "portrait",
  "background_color": "#000000",
  "theme_color": "#3d8fe0",
  "icons": [
    { "src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any" },
    { "src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any" },
    { "src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable" }
  ]
}
JSON
# The cache is named after the hashes of the files it keeps, so any change makes a new one.
cached=(index.html skydrop.html skydrop.js skydrop.wasm skydrop.data manifest.webmanifest
  icon-192.png icon-512.png)
version="$(cd "$SKYDROP_WEB_OUT" && sha256sum "${cached[@]}" | sha256sum | cut -c1-16)"
files="$(printf "'%s', " "${cached[@]}")"
sed -e "s/@CACHE_VERSION@/$version/" -e "s/@CACHE_FILES@/${files%, }/" \
  "$SKYDROP_ROOT/scripts/web/service_worker.js" >"$SKYDROP_WEB_OUT/sw.js"
web_log "offline cache skydrop-$version"
