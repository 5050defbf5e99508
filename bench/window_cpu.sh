#!/usr/bin/env bash
# Measures the CPU the game in its window takes while it waits for a key
# (the title's menu, the options page, the play loop between shots) under a
# private Xvfb, and the time from start to the first title picture.
#   bench/window_cpu.sh [build dir]      (default: build)
# Extra environment is passed on, e.g. SDL_RENDER_DRIVER=software.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
binary=$build/vortaki
[[ -x $binary ]] || { echo "no $binary: build the vortaki target first" >&2; exit 1; }
for tool in Xvfb xdotool xwd convert; do
  command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

display=
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
[[ -n $display ]] || { echo "no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
game=
cleanup() {
  [[ -n $game ]] && kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY=$display

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
# CPU of the game as a percentage of one core over the next $1 seconds.
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$1"
  after=$(cpu_ticks)
  awk -v d=$((after - before)) -v t="$ticks" -v s="$1" 'BEGIN { printf "%.1f", 100 * d / t / s }'
}
# The title's tiled background shows at its top-left corner: not black.
title_shown() {
  local wid=$1
  xwd -id "$wid" -silent 2>/dev/null | convert xwd:- -crop 40x40+0+0 -format '%[fx:maxima]' info: 2>/dev/null |
    awk '{ exit !($1 > 0.1) }'
}

start=$(date +%s.%N)
"$binary" >/dev/null 2>&1 &
game=$!
wid=
for _ in $(seq 200); do
  wid=$(xdotool search --name '^VORTAKI$' 2>/dev/null | head -1 || true)
  [[ -n $wid ]] && break
  sleep 0.01
done
[[ -n $wid ]] || { echo "no window" >&2; exit 1; }
for _ in $(seq 300); do title_shown "$wid" && break; sleep 0.01; done
first=$(date +%s.%N)
awk -v a="$start" -v b="$first" 'BEGIN { printf "start to first title picture: %.2f s (target under 0.6 s)\n", b - a }'

sleep 6  # the logo slides in; then the menu waits for a key
echo "menu, waiting for a key:        $(measure 5) % of one core (target under 3 %)"
xdotool key --window "$wid" 12   # "3": the options page
sleep 2
echo "options page, waiting:          $(measure 5) % of one core"
xdotool key --window "$wid" 14   # "5": back to the title
sleep 3
xdotool key --window "$wid" 10   # "1": play
sleep 4
echo "play loop between shots:        $(measure 5) % of one core"
