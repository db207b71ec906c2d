#!/usr/bin/env bash
# Unpacks the Debian source packages of the browser build's libraries into the cache, each in
# src/<package>_<version>/, one version of each. Uses a private apt list of source archives, derived from this
# machine's own package sources, so the machine's apt set-up is never changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

APT_DIR="$SKYDROP_WEB_CACHE/apt"
SRC_DIR="$SKYDROP_WEB_CACHE/src"

apt_private() {
  local tool="$1"
  shift
  "$tool" -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APT_DIR/sources.list.d" \
    -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

# The machine's own deb entries, turned into deb-src ones (deb822 files and one-line lists).
write_source_list() {
  rm -rf "$APT_DIR/sources.list.d"
  mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  local found=0 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$APT_DIR/sources.list.d/$(basename "$f")"
    found=1
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb ' "$f" | sed -E 's/^deb /deb-src /' >"$APT_DIR/sources.list.d/$(basename "$f").list" || true
    found=1
  done
  if [ "$found" = 0 ]; then
    echo "web: no package sources in /etc/apt to derive the source archives from" >&2
    exit 1
  fi
}

refresh_lists() {
  web_log "reading the source package lists"
  write_source_list
  apt_private apt-get update -qq
}

# The version of a source package the private lists offer, or nothing.
source_version() {
  apt_private apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'
}

mkdir -p "$SRC_DIR"
[ -d "$APT_DIR/lists" ] && ls "$APT_DIR/lists"/*Sources* >/dev/null 2>&1 || refresh_lists

for pkg in "${SKYDROP_WEB_SOURCES[@]}"; do
  version="$(source_version "$pkg")"
  if [ -z "$version" ]; then
    refresh_lists
    version="$(source_version "$pkg")"
  fi
  if [ -z "$version" ]; then
    echo "web: no Debian source package named $pkg" >&2
    exit 1
  fi
  dir="$SRC_DIR/${pkg}_${version#*:}"
  [ -f "$dir/.unpacked" ] && continue
  web_log "fetching the source of $pkg $version"
  work="$(mktemp -d "$SRC_DIR/.fetch.XXXXXX")"
  # Old lists may name a version the archive has since replaced: read them again, once.
  if ! (cd "$work" && apt_private apt-get source -qq --download-only "$pkg=$version" >/dev/null); then
    refresh_lists
    version="$(source_version "$pkg")"
    dir="$SRC_DIR/${pkg}_${version#*:}"
    (cd "$work" && apt_private apt-get source -qq --download-only "$pkg=$version" >/dev/null)
  fi
  rm -rf "$dir"
  dpkg-source --no-check --no-copy -x "$work"/"${pkg}"_*.dsc "$dir" >/dev/null
  rm -rf "$work"
  touch "$dir/.unpacked"
  # One version of each package: the one just unpacked.
  for old in "$SRC_DIR/${pkg}"_*; do
    [ "$old" = "$dir" ] || rm -rf "$old"
  done
done
