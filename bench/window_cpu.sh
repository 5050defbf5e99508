#!/usr/bin/env bash
# Measures what the game in its window costs while it waits for a key (the
# title's menu, the options page, the instructions page, the play loop
# between shots, the game-over prompt, the victory's last wait) under a
# private Xvfb, thread by thread, with the wakeups of each, and the time from
# start to the first title picture.
#   bench/window_cpu.sh [build dir] [scale] [seconds]   (default: build 2 5)
# Scale 1 gives Xvfb a 1024 x 768 screen (a 1x window), scale 2 a 1600 x 1200
# one (the game opens its 2x window, 1280 x 960). Each result is one line of
# key=value pairs, for bench/run; CPU is in % of one core, from the kernel's
# run time of each thread (/proc/PID/task/TID/schedstat, nanoseconds), and
# wakeups per second are the threads' context switches.
# The game-over prompt and the victory's last wait are reached by showing a
# recording (--play) with Tab held, which runs it as fast as the machine
# allows; the game's state when it is closed says the wait was reached.
# Extra environment is passed on, e.g. SDL_RENDER_DRIVER=software.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scale=${2:-2}
seconds=${3:-5}
binary=$build/vortaki
[[ -x $binary ]] || { echo "no $binary: build the vortaki target first" >&2; exit 1; }
for tool in Xvfb xdotool xwd convert; do
  command -v $tool >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
source bench/xvfb.sh

work=$(mktemp -d)
game=
cleanup() {
  [[ -n $game ]] && kill "$game" 2>/dev/null || true
  [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
xvfb_start "$scale"

# One line per thread: tid, name, run time in ns, context switches.
threads() {
  local t name
  for t in /proc/"$1"/task/*; do
    [[ -r $t/schedstat ]] || continue
    name=$(tr ' ' '_' <"$t/comm")
    [[ ${t##*/} == "$1" ]] && name=main
    awk -v n="$name" -v tid="${t##*/}" 'FNR == NR { run = $1; next }
      /^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ { sw += $2 }
      END { print tid, n, run, sw }' "$t/schedstat" "$t/status" 2>/dev/null || true
  done
}
# CPU and wakeups of the game, thread by thread, and of Xvfb, over $seconds.
measure() {
  local label=$1 before after xbefore xafter
  before=$(threads "$game")
  xbefore=$(awk '{ print $1 }' /proc/$xvfb/schedstat)
  sleep "$seconds"
  after=$(threads "$game")
  xafter=$(awk '{ print $1 }' /proc/$xvfb/schedstat)
  awk -v label="$label" -v scale="$scale" -v s="$seconds" -v xd=$((xafter - xbefore)) '
    FNR == NR { run[$1] = $3; sw[$1] = $4; next }
    ($1 in run) {
      name = $2; if (name != "main" && name != "game" && name != "playback") name = "other"
      cpu[name] += ($3 - run[$1]) / 1e7 / s; total += ($3 - run[$1]) / 1e7 / s
      wake[name] += ($4 - sw[$1]) / s; wakes += ($4 - sw[$1]) / s
    }
    END {
      printf "state=%s scale=%d cpu=%.2f main=%.2f game=%.2f playback=%.2f other=%.2f", label, scale, total, cpu["main"], cpu["game"], cpu["playback"], cpu["other"]
      printf " wakeups=%.0f main_wakeups=%.0f game_wakeups=%.0f playback_wakeups=%.0f other_wakeups=%.0f xvfb=%.2f\n", wakes, wake["main"], wake["game"], wake["playback"], wake["other"], xd / 1e7 / s
    }' <(echo "$before") <(echo "$after")
}
# The title's tiled background shows at its top-left corner: not black.
title_shown() {
  local wid
  wid=$(window)
  [[ -n $wid ]] || return 1
  xwd -id "$wid" -silent 2>/dev/null | convert xwd:- -crop 40x40+0+0 -format '%[fx:maxima]' info: 2>/dev/null |
    awk '{ exit !($1 > 0.1) }'
}
# Closes the game (SDL takes the signal as the close button) and waits for it.
close_game() {
  kill "$game"
  wait "$game" 2>/dev/null || true
  game=
}

start=$(date +%s.%N)
"$binary" >/dev/null 2>&1 &
game=$!
window_wait
for _ in $(seq 300); do title_shown && break; sleep 0.01; done
first=$(date +%s.%N)
awk -v a="$start" -v b="$first" -v scale="$scale" 'BEGIN { printf "state=start scale=%d first_picture=%.3f\n", scale, b - a }'

sleep 6  # the logo slides in; then the menu waits for a key
measure menu
key 12   # "3": the options page
sleep 2
measure options
key 14   # "5": back to the title
sleep 3
key 11   # "2": the instructions page
sleep 2
measure instructions
key 65   # space: back to the title
sleep 3
key 10   # "1": play
sleep 4
measure play
close_game

# A recording shown up to a wait for a key, as fast as it goes, then
# measured; `check` (awk, over the state's "name": value pairs as v["name"])
# is what the game's state at the close must hold.
wait_of_recording() {
  local label=$1 keys=$2 check=$3
  VORTAKI_STATE_AT_EXIT=$work/$label.json "$binary" --play "$keys" >/dev/null 2>&1 &
  game=$!
  window_wait
  sleep 1
  xdotool keydown --window "$(window)" Tab
  sleep 12
  xdotool keyup Tab  # the server holds it down otherwise
  sleep 2          # the last tones die away
  measure "$label"
  close_game
  awk -F': ' '/^  "[a-zA-Z]+": -?[0-9.]+,?$/ { gsub(/[ ",]/, "", $1); gsub(/,/, "", $2); v[$1] = $2 + 0 }
    END { exit !('"$check"') }' "$work/$label.json" ||
    { echo "$label: the wait was not reached ($check)" >&2; exit 1; }
}
# The first stage's time runs out: the prompt asks whether to continue.
echo "10 1" >"$work/gameover.keys"
wait_of_recording gameover "$work/gameover.keys" 'v["time"] > 170 && v["timeLeft"] == 0 && v["gameOver"] == 0'
# The whole game won, up to the key that ends the victory (still at level 7).
sed '/^# victory at/,$d' docs/screenshots/victory.keys >"$work/victory.keys"
wait_of_recording victory "$work/victory.keys" 'v["time"] > 124 && v["level"] == 7'
