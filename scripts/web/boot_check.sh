#!/usr/bin/env bash
# Boots build-web/ in headless Chromium at 720x1280 with touch, waits for the main menu and saves a
# screenshot (default /tmp/skydrop-web/web_menu.png); fails when the page broke or shows nothing.
#   scripts/web/boot_check.sh [--shot FILE] [--timeout SECONDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

browser="$SKYDROP_ROOT/scripts/web/browser"
# playwright-core only, pinned by the lock file; it drives Debian's chromium, never its own.
if [ ! -d "$browser/node_modules/playwright-core" ]; then
  (cd "$browser" && npm ci --no-audit --no-fund --silent)
fi
exec node "$browser/boot_check.mjs" --site "$SKYDROP_WEB_OUT" "$@"
