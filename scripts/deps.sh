#!/usr/bin/env bash
# The one list of Debian packages Skydrop needs to build, test and play.
# Sourced by run.sh and test.sh; a no-op when everything is already installed.
set -euo pipefail

SKYDROP_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libimgui-dev libbullet-dev libglm-dev nlohmann-json3-dev
  libsqlite3-dev libspdlog-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libgl-dev libegl-dev libgl1-mesa-dri fonts-roboto-unhinted xvfb xauth
  clang libclang-rt-14-dev
)

skydrop_install_deps() {
  local missing=()
  local pkg
  for pkg in "${SKYDROP_PACKAGES[@]}"; do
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
