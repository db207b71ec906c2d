#!/usr/bin/env bash
# Serves build-web/ on 127.0.0.1 only. Usage: serve.sh [PORT]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

port="${1:-8080}"
[ -f "$SKYDROP_WEB_OUT/skydrop.html" ] || [ -f "$SKYDROP_WEB_OUT/playable.html" ] || {
  echo "web: nothing built in $SKYDROP_WEB_OUT (run ./web.sh --build-only)" >&2
  exit 1
}
echo "Skydrop: http://127.0.0.1:$port/skydrop.html (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$SKYDROP_WEB_OUT" "$port"
