#!/usr/bin/env bash
# Makes the README's pictures in docs/screenshots/ with the replay tool, each
# from its key script docs/screenshots/NAME.keys, taken at the stop time
# below (the first step boundary at or after it, so a flying alien shows).
# The victory's script is recorded first: the whole-game test's autoplayer
# wins all six stages and its keys are written to victory.keys.
# The runs are deterministic: the same scripts give the same PNGs.
#   tools/make-screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool=$build/vortaki-replay
if [[ ! -x $tool ]]; then
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --target vortaki-replay -j"$(nproc)" >/dev/null
fi

# name, emulated seconds at which the picture is taken, end of the run
shots=(
  "title 14 15"
  "play 19 20"
  "options 14 15"
  "instructions 15 16"
)
for shot in "${shots[@]}"; do
  read -r name when until <<<"$shot"
  "$tool" --keys "docs/screenshots/$name.keys" --until "$until" --png "$when=docs/screenshots/$name.png"
  echo "docs/screenshots/$name.png ($(stat -c %s "docs/screenshots/$name.png") bytes)"
done

# The victory: record a won game, check that its replay reaches the victory
# and ends on the farewell page, and take the picture while the first aliens
# rise and the messages scroll away (a fixed time into the sequence).
game_tests=$build/game_tests
if [[ ! -x $game_tests ]]; then
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --target game_tests -j"$(nproc)" >/dev/null
fi
keys=docs/screenshots/victory.keys
VORTAKI_RECORD_KEYS=$keys "$game_tests" --gtest_filter='WholeGame.*' >/dev/null
victory_at=$(sed -n 's/^# victory at //p' "$keys")
when=$(awk -v t="$victory_at" 'BEGIN { printf "%.3f", t + 3.92 }')
state_dir=$(mktemp -d)
trap 'rm -rf "$state_dir"' EXIT
"$tool" --keys "$keys" --png "$when=docs/screenshots/victory.png" \
  --state "$when=$state_dir/victory.json" --state "end=$state_dir/end.json"
grep -q '"level": 7,' "$state_dir/victory.json" || { echo "the replay of $keys is not in the victory at $when s" >&2; exit 1; }
grep -q '"ended": true,' "$state_dir/end.json" || { echo "the replay of $keys did not end on the farewell page" >&2; exit 1; }
echo "docs/screenshots/victory.png ($(stat -c %s docs/screenshots/victory.png) bytes, at $when s)"

# The colour marks: the won game's first picture of stage 5 (four colours, a
# green alien in flight) as everyone sees it, and with the aid on.
marked=$build/vortaki-marked-picture
if [[ ! -x $marked ]]; then
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --target vortaki-marked-picture -j"$(nproc)" >/dev/null
fi
"$tool" --keys "$keys" --until 72 --png "71.1=docs/screenshots/stage5.png" --state "71.1=$state_dir/stage5.json"
grep -q '"colourCount": 4,' "$state_dir/stage5.json" || { echo "the replay of $keys is not in a stage of four colours at 71.1 s" >&2; exit 1; }
"$marked" "$keys" 71.1 docs/screenshots/colour-marks.png
for name in stage5 colour-marks; do echo "docs/screenshots/$name.png ($(stat -c %s "docs/screenshots/$name.png") bytes)"; done
