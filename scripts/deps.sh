#!/usr/bin/env bash
# The one list of Debian packages Skydrop needs to build, test and play, and the few more the
# browser build needs. Sourced by run.sh, test.sh and web.sh; a no-op when all are installed.
set -euo pipefail

SKYDROP_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libimgui-dev libbullet-dev libglm-dev nlohmann-json3-dev
  libsqlite3-dev libspdlog-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libgl-dev libegl-dev libgl1-mesa-dri fonts-roboto-unhinted xvfb xauth
  clang libclang-rt-14-dev
)

# The WebAssembly build: the compiler, a browser to run it in, brotli for its sizes and fontTools
# to cut the playable's fonts down. The libraries come from Debian's source packages
# (scripts/web/libraries.sh), never from -dev ones.
SKYDROP_WEB_PACKAGES=(
  emscripten chromium brotli dpkg-dev tcl python3-fonttools
)

# The balance report's chart (scripts/balance.sh); neither the build nor the tests need it.
SKYDROP_REPORT_PACKAGES=(
  python3-matplotlib
)

skydrop_install_deps() {
  skydrop_install "${SKYDROP_PACKAGES[@]}"
}

skydrop_install_web_deps() {
  skydrop_install "${SKYDROP_WEB_PACKAGES[@]}"
}

skydrop_install_report_deps() {
  skydrop_install "${SKYDROP_REPORT_PACKAGES[@]}"
}

skydrop_install() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
