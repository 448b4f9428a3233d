#!/usr/bin/env bash
# Renders the README's pictures into docs/screenshots/: the start scene, a day level, a night level
# and the win panel. Needs a display; without one it runs itself under xvfb-run (Mesa's software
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
size=540x960
"$passo" --size $size --screenshot "$out/start.png" --scene 0 --after 2
"$passo" --size $size --screenshot "$out/day.png" --scene 1 --level "${day:-2}" --after 7
"$passo" --size $size --screenshot "$out/night.png" --scene 1 --level "${night:-1}" --after 7
"$passo" --size $size --screenshot "$out/win.png" --scene 1 --level 1 --autoplay --after 14
echo "screenshots: day level ${day:-2}, night level ${night:-1}, in $out/"
