#!/usr/bin/env bash
# The browser test: builds the WebAssembly game (./web.sh --build-only), then plays it in Debian's
# headless Chromium as a 720x1280 touch phone (scripts/web/browser/browser_test.mjs), then opens it
# as an installed app and updates it (install_check.mjs), then builds and plays the one-file
# playable (./web.sh --playable, browser/playable_check.mjs). Screenshots
# and the page's console go to /tmp/skydrop-web/ unless --shots DIR says otherwise.
#   scripts/web/browser_test.sh [--shots DIR] [--timeout SECONDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$SKYDROP_ROOT/web.sh" --build-only
browser="$SKYDROP_ROOT/scripts/web/browser"
# playwright-core only, pinned by the lock file; it drives Debian's chromium, never its own.
if [ ! -d "$browser/node_modules/playwright-core" ]; then
  (cd "$browser" && npm ci --no-audit --no-fund --silent)
fi
node "$browser/browser_test.mjs" --site "$SKYDROP_WEB_OUT" "$@"
# Installed as an app: a standalone window, and a newer build taking over at the next start.
shots=/tmp/skydrop-web
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; ++i)); do
  if [ "${args[i]}" = --shots ]; then shots="${args[i + 1]}"; fi
done
node "$browser/install_check.mjs" --site "$SKYDROP_WEB_OUT" --shot "$shots/web_app_window.png"
# ---- the one-file playable build, played with the network refused ----
"$SKYDROP_ROOT/web.sh" --playable --build-only
exec node "$browser/playable_check.mjs" --site "$SKYDROP_WEB_OUT" "$@"
