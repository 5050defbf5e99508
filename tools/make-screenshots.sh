#!/usr/bin/env bash
# Makes the README's pictures in docs/screenshots/ with the replay tool, each
# from its key script docs/screenshots/NAME.keys, taken at the stop time
# below (the first step boundary at or after it, so a flying alien shows).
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
