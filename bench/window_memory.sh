#!/usr/bin/env bash
# The window's threads and peak memory at 2x, beside a minimal SDL program
# that shows a whole 1280 x 960 picture 60 times a second
# (bench/minimal_window/), each under its own private Xvfb of 1600 x 1200.
#   bench/window_memory.sh [build dir] [seconds]   (default: build 8)
# The game is measured at the title's menu, the pulse redrawing it, after
# `seconds`; the minimal program after as long. One line of key=value pairs
# each, for bench/run: threads then, and the peak resident set (VmHWM) in MB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-8}
for binary in "$build/vortaki" "$build/vortaki_minimal_window"; do
  [[ -x $binary ]] || { echo "no $binary: build it first" >&2; exit 1; }
done
source bench/xvfb.sh

program=
cleanup() {
  [[ -n $program ]] && kill "$program" 2>/dev/null || true
  [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

# measure LABEL WINDOW-NAME COMMAND...
measure() {
  local label=$1 name=$2
  shift 2
  xvfb_start 2
  "$@" >/dev/null 2>&1 &
  program=$!
  for _ in $(seq 500); do
    [[ -n $(xdotool search --name "$name" 2>/dev/null) ]] && break
    sleep 0.01
  done
  sleep "$seconds"
  awk -v label="$label" -v threads="$(ls /proc/$program/task | wc -l)" \
    '/^VmHWM:/ { printf "program=%s threads=%d peak_mb=%.1f\n", label, threads, $2 / 1024 }' /proc/$program/status
  kill "$program"
  wait "$program" 2>/dev/null || true
  program=
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

measure window '^VORTAKI$' "$build/vortaki"
measure minimal '^minimal$' "$build/vortaki_minimal_window"
