#!/usr/bin/env bash
# Renders the README's pictures into docs/screenshots/: the start scene, a day level, a night level,
# the win panel, the opening view from above and a level with enemies. Needs a display; without one it runs itself under xvfb-run (Mesa's software
# renderer). Usage: tools/screenshots.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
passo="$build/src/passo"
out=docs/screenshots
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1600x1600x24" "$0" "$@"; fi
[ -x "$passo" ] || { echo "screenshots: build $passo first (cmake --build --preset release)" >&2; exit 1; }
mkdir -p "$out"
levels=assets/levels.txt
# The first night level, and the first day level with enemies and power-ups.
night=$(grep -n 'LOFF' "$levels" | head -1 | cut -d: -f1 || true)
day=$(grep -n '"nemici":"[^"]' "$levels" | grep '"powerUP":"[^"]' | grep -v LOFF | head -1 | cut -d: -f1 || true)
# The first day level with two enemies or more, and one with a forced tile, for the top view.
enemies=$(grep -n '"nemici":"[^"]*,[^"]*"' "$levels" | grep -v LOFF | head -1 | cut -d: -f1 || true)
forced=$(grep -n '"F-' "$levels" | grep -v LOFF | head -1 | cut -d: -f1 || true)
# In steps of a sixtieth of a second, so that a picture shows the same moment on any machine and a
# change to the drawing can be checked against the pictures before it pixel by pixel.
shot=("$passo" --size 540x960 --fixed-step 0.0166667)
"${shot[@]}" --screenshot "$out/start.png" --scene 0 --after 2
"${shot[@]}" --screenshot "$out/day.png" --scene 1 --level "${day:-2}" --after 10
"${shot[@]}" --screenshot "$out/night.png" --scene 1 --level "${night:-1}" --after 10
"${shot[@]}" --screenshot "$out/win.png" --scene 1 --level 1 --autoplay --after 14
# The board from above while the match opens, and an enemy level once the camera has come close.
"${shot[@]}" --screenshot "$out/top.png" --scene 1 --level "${forced:-3}" --after 5.8
"${shot[@]}" --screenshot "$out/enemies.png" --scene 1 --level "${enemies:-2}" --after 10
echo "screenshots: day level ${day:-2}, night level ${night:-1}, top view of level ${forced:-3}," \
  "enemies on level ${enemies:-2}, in $out/"
