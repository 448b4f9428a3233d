#!/usr/bin/env bash
# Measures the desktop game's frames: the play scene with a 6 x 6 board and 25 enemies, in a
# 720 x 1280 window, unpaced, for 20 s of play (the character walks the cheapest path). Prints the
# median and 99th percentile of game logic and rendering, the time to the first frame on screen and
# the peak resident memory. Without a display it runs under xvfb-run (Mesa's software renderer).
# Usage: tools/frame-stats.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1600x1600x24" "$0" "$@"; fi
level=$(mktemp --suffix=.txt)
trap 'rm -f "$level"' EXIT
enemies=""
for i in $(seq 0 24); do
  kind=B; [ $((i % 3)) -eq 0 ] && kind=Z
  enemies="$enemies${enemies:+,}$kind-$((6 + i % 28))"
done
codes="S-V-0"
for i in $(seq 1 34); do codes="$codes,V-1"; done
codes="$codes,D-V-1"
printf '{"level":1,"dimensione":36,"piastrelle":"%s","bonusDifficolta":900,"nemici":"%s"}' "$codes" "$enemies" > "$level"
echo "start scene (time to the first frame):"
"$build/src/passo" --levels "$level" --scene 0 --size 720x1280 --no-sound --frame-stats --max-seconds 1 --data-dir "$(mktemp -d)"
echo "play scene, 36 tiles and 25 enemies:"
"$build/src/passo" --levels "$level" --scene 1 --level 1 --size 720x1280 --no-sound --frame-stats --autoplay --max-seconds 20 \
  --data-dir "$(mktemp -d)"
