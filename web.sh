#!/usr/bin/env bash
# Install what is missing, build the WebAssembly game into build-web/ and serve it on 127.0.0.1.
#   ./web.sh [--port N] [--build-only] [--playable (build-web/playable.html, the one-file build)]
set -euo pipefail
cd "$(dirname "$0")"

port=8080
serve=1
playable=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:-}"; shift 2 || shift ;;
    --port=*) port="${1#--port=}"; shift ;;
    --build-only) serve=0; shift ;;
    --playable) playable=1; shift ;;
    -h | --help) sed -n '2,3p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "web.sh: --port: expected a port from 1 to 65535, found \"$port\"" >&2
  exit 2
fi

source scripts/deps.sh
skydrop_install_web_deps
if [ "$playable" = 1 ]; then
  scripts/web/build.sh --playable
  [ "$serve" = 1 ] && echo "web: the playable is http://127.0.0.1:$port/playable.html" >&2
else
  scripts/web/build.sh
fi
[ "$serve" = 1 ] && exec scripts/web/serve.sh "$port"
exit 0
