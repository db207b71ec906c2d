#!/usr/bin/env bash
# Paths and the toolchain's environment shared by the browser build's scripts; sourced, never run.
set -euo pipefail

SKYDROP_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# Sources and built libraries live outside the work tree, so every checkout shares one cache.
SKYDROP_WEB_CACHE="${SKYDROP_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skydrop-web}"
SKYDROP_WEB_OUT="${SKYDROP_WEB_OUT:-$SKYDROP_ROOT/build-web}"
SKYDROP_WEB_JOBS="${SKYDROP_WEB_JOBS:-6}"

# The Debian source packages the browser build compiles, each under its source package name.
SKYDROP_WEB_SOURCES=(libsdl2 bullet sqlite3 imgui spdlog fmtlib glm nlohmann-json3 cli11 libstb)

# Debian's emcc runs under whatever node is first on PATH, which may not search Debian's module
# folder (where emscripten's acorn is).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

web_log() {
  echo "web: $*" >&2
}
