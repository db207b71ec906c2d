#!/usr/bin/env bash
# Builds the WebAssembly game into build-web/: the libraries once (cached by version), then the
# game with emscripten's CMake toolchain, the data folder packed beside it. With --playable,
# build-web/playable.html instead: one self-contained page (build_playable below).
#   scripts/web/build.sh [--playable]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$SKYDROP_ROOT/scripts/web/sources.sh"
libs="$("$SKYDROP_ROOT/scripts/web/libraries.sh")"

# ---- the one-file playable build ----
# The playable's data: build.json's "playable" scenes only, its JSON without spaces, and the two
# fonts cut down to the characters ImGui draws (Basic Latin and Latin-1), all inside one page.
SKYDROP_PLAYABLE_LIMIT=5000000
build_playable() {
  local staged="$SKYDROP_WEB_OUT/playable-data"
  local fonts=/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF
  web_log "staging the playable's data in $staged"
  rm -rf "$staged.new"
  mkdir -p "$staged.new/fonts"
  /usr/bin/python3 - "$SKYDROP_ROOT/data" "$staged.new/data" <<'PY'
import json, os, shutil, sys
source, out = sys.argv[1], sys.argv[2]
build = json.load(open(os.path.join(source, "build.json")))
playable = build.get("playable")
if not isinstance(playable, dict) or not playable.get("scenes"):
    sys.exit("web: data/build.json has no \"playable\" section to build")
scenes = set(playable["scenes"])
for folder, _, files in os.walk(source):
    relative = os.path.relpath(folder, source)
    for name in files:
        path = os.path.normpath(os.path.join(relative, name))
        if relative == "scenes" and name.endswith(".json") and name[:-5] not in scenes:
            continue
        target = os.path.join(out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if not name.endswith(".json"):
            shutil.copyfile(os.path.join(folder, name), target)
            continue
        with open(os.path.join(folder, name)) as f:
            data = json.load(f)
        if path == "build.json":
            data["scenes"] = [s for s in data["scenes"] if s in scenes]
        with open(target, "w") as f:
            json.dump(data, f, separators=(",", ":"), ensure_ascii=False)
PY
  local font
  for font in Roboto-Regular Roboto-Bold; do
    /usr/bin/python3 -m fontTools.subset "$fonts/$font.ttf" --unicodes=U+0020-00FF,U+FFFD \
      --layout-features= --no-hinting --desubroutinize --output-file="$staged.new/fonts/$font.ttf"
  done
  # Replaced only when it changed, so an unchanged build links nothing again.
  if ! diff -rq "$staged.new" "$staged" >/dev/null 2>&1; then
    rm -rf "$staged"
    mv "$staged.new" "$staged"
  else
    rm -rf "$staged.new"
  fi

  web_log "building the playable into $SKYDROP_WEB_OUT/playable.html"
  local dir="$SKYDROP_WEB_OUT/playable-cmake"
  if [ ! -f "$dir/build.ninja" ] || ! grep -qxF "SKYDROP_WEB_LIBS:PATH=$libs" "$dir/CMakeCache.txt"; then
    mkdir -p "$dir"
    emcmake cmake -S "$SKYDROP_ROOT/scripts/web" -B "$dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release -DSKYDROP_WEB_LIBS="$libs" -DSKYDROP_WEB_OUT="$SKYDROP_WEB_OUT" \
      -DSKYDROP_WEB_PLAYABLE=ON -DSKYDROP_WEB_PLAYABLE_DATA="$staged" >"$dir/configure.log" 2>&1 || {
      cat "$dir/configure.log" >&2
      exit 1
    }
  fi
  cmake --build "$dir" -j"$SKYDROP_WEB_JOBS"
  local page="$SKYDROP_WEB_OUT/playable.html"
  local raw brotli
  raw=$(stat -c %s "$page")
  brotli=$(brotli -c -q 11 "$page" | wc -c)
  web_log "playable.html: $raw bytes, $brotli with brotli (limit $SKYDROP_PLAYABLE_LIMIT raw)"
  if [ "$raw" -gt "$SKYDROP_PLAYABLE_LIMIT" ]; then
    echo "web: playable.html is $raw bytes, over the $SKYDROP_PLAYABLE_LIMIT allowed" >&2
    exit 1
  fi
}
if [ "${1:-}" = "--playable" ]; then
  build_playable
  exit 0
fi
# ---- end of the playable build ----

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
