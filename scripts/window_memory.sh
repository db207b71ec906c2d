#!/usr/bin/env bash
# Resident memory of a crowd's fight over time: build-release/skydrop (or $SKYDROP_BIN) plays
# `--crowd 300` for FRAMES frames (default 3000) in a window under SDL's offscreen driver, in a
# window under Xvfb when xvfb-run is installed, and headless; prints VmRSS / VmHWM in MB about
# once a second for each run, then its peak. Extra options go to the game (`--msaa 0`,
# `--fixed-dt 0.0166667` for frames as fast as they come).
#   scripts/window_memory.sh [FRAMES] [GAME OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."

frames="${1:-3000}"
[ $# -gt 0 ] && shift
if ! [[ "$frames" =~ ^[0-9]{1,7}$ ]] || [ "$frames" -lt 1 ]; then
  echo "window_memory.sh: FRAMES: expected a count of frames, found \"$frames\"" >&2
  exit 2
fi
bin="${SKYDROP_BIN:-build-release/skydrop}"
[ -x "$bin" ] || { echo "window_memory.sh: no game at $bin (build it first)" >&2; exit 2; }
bin="$(realpath "$bin")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# measure MODE OPTION -- LAUNCHER...: runs the game (with OPTION, may be empty) through LAUNCHER,
# samples it every 0.1 s, prints every tenth sample and the peak.
measure() {
  local mode="$1" option="$2"
  shift 3
  local pidfile="$work/$mode.pid" settings="$work/$mode.db"
  rm -f "$pidfile"
  # The game writes its own pid, so the one sampled is the game, not a launcher around it.
  # shellcheck disable=SC2016
  "$@" sh -c 'echo $$ >"$0"; exec "$@"' "$pidfile" \
    "$bin" ${option:+"$option"} --crowd 300 --frames "$frames" --settings "$settings" \
    "${extra[@]}" \
    >"$work/$mode.log" 2>&1 &
  local launcher=$! pid="" waited=0
  while [ -z "$pid" ] && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ -s "$pidfile" ] && pid="$(cat "$pidfile")"
  done
  local t=0 peak=0 rss hwm
  echo "$mode: seconds rss_mb hwm_mb"
  while [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; do
    rss="$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || true)"
    hwm="$(awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || true)"
    if [ -n "$hwm" ]; then
      [ "$hwm" -gt "$peak" ] && peak="$hwm"
      [ $((t % 10)) -eq 0 ] && echo "  $((t / 10)) $rss $hwm"
    fi
    t=$((t + 1))
    sleep 0.1
  done
  local code=0
  wait "$launcher" || code=$?
  echo "$mode: peak ${peak} MB, exit $code"
  [ "$code" -eq 0 ] || tail -n 5 "$work/$mode.log" >&2
}

extra=("$@")
measure offscreen "" -- env SDL_VIDEODRIVER=offscreen
if command -v xvfb-run >/dev/null; then
  measure xvfb "" -- xvfb-run -a -s "-screen 0 1280x1400x24" env
fi
measure headless --headless -- env
