#!/usr/bin/env bash
# Measures the desktop game's frames: the play scene with a 6 x 6 board and 25 enemies, in a
# 720 x 1280 window, unpaced, for 20 s of play (the character walks the cheapest path). Prints the
# median and 99th percentile of game logic and rendering (the first frame, which builds the
# shaders, counted only as the time to the first frame on screen), the peak resident memory, the
# rendering's median and 99th percentile for each number of figures drawn (the scene's phases:
# before the enemies come, while they drop in, the view of the whole board, the close-up behind the
# character), and, measured in the same run at the same size, the reference frame: one full-screen
# textured quad with a trivial shader. The play scene's frame over the reference's is what holds on
# any machine.
# Without a display it runs under xvfb-run (Mesa's software renderer). With --passes, a third run
# of the play scene waits for each pass of the frame and prints where its time goes (the waits
# cost time of their own, so that run's frame is not the one measured above).
# Usage: tools/frame-stats.sh [--passes] [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
passes=0
if [ "${1:-}" = "--passes" ]; then passes=1; shift; fi
build=${1:-build/release}
if [ -z "${DISPLAY:-}" ]; then
  [ "$passes" -eq 1 ] && set -- --passes "$@"
  exec xvfb-run -a -s "-screen 0 1600x1600x24" "$0" "$@"
fi
level=$(mktemp --suffix=.txt)
data=$(mktemp -d)
trap 'rm -rf "$level" "$data"' EXIT
enemies=""
for i in $(seq 0 24); do
  kind=B; [ $((i % 3)) -eq 0 ] && kind=Z
  enemies="$enemies${enemies:+,}$kind-$((6 + i % 28))"
done
codes="S-V-0"
for i in $(seq 1 34); do codes="$codes,V-1"; done
codes="$codes,D-V-1"
printf '{"level":1,"dimensione":36,"piastrelle":"%s","bonusDifficolta":900,"nemici":"%s"}' "$codes" "$enemies" > "$level"
game="$build/src/passo"
common=(--levels "$level" --size 720x1280 --no-sound --frame-stats)
echo "start scene (time to the first frame):"
"$game" "${common[@]}" --scene 0 --max-seconds 1 --data-dir "$data/start"
echo "play scene, 36 tiles and 25 enemies:"
play=$("$game" "${common[@]}" --scene 1 --level 1 --autoplay --max-seconds 20 --data-dir "$data/play")
echo "$play"
echo "reference frame (one full-screen textured quad):"
reference=$("$game" "${common[@]}" --scene 1 --level 1 --reference-frame --max-seconds 10 --data-dir "$data/reference")
echo "$reference"
# "rendering median M ms, p99 P ms" of a summary line.
field() { sed -n "s/.*rendering median \([0-9.]*\) ms, p99 \([0-9.]*\) ms.*/\\$2/p" <<<"$1"; }
awk -v pm="$(field "$play" 1)" -v pp="$(field "$play" 2)" -v rm="$(field "$reference" 1)" 'BEGIN {
  if (rm > 0 && pm > 0) printf "play-scene rendering over the reference frame: median %.2f x; play-scene p99 over its median: %.2f x\n", pm / rm, pp / pm
}'
if [ "$passes" -eq 1 ]; then
  echo "play scene, each pass waited for (medians and 99th percentiles):"
  PASSO_PASS_TIMES=1 "$game" "${common[@]}" --scene 1 --level 1 --autoplay --max-seconds 20 --data-dir "$data/passes" 2>&1 >/dev/null |
    grep '^pass '
fi
