#!/usr/bin/env bash
# Builds the game and its server, starts a local game server for this run with its data under the
# game's data folder, plays, and stops the server when the game ends. The game still starts, offline,
# when the server cannot. Arguments go to the game.
set -uo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null || exit 1
cmake --build --preset release -j "$(nproc)" --target passo passo-server || exit 1

# Runs that name their own server, play offline or keep their save in memory get no local server:
# a save kept in memory would register a new installation at every run.
data="${PASSO_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/passo}"
withServer=1
previous=""
for a in "$@"; do
  case "$a" in
    --online|--offline|--headless|--screenshot|--engine-demo) withServer=0 ;;
  esac
  [ "$previous" = "--data-dir" ] && data="$a"
  previous="$a"
done

online=()
if [ "$withServer" = 1 ]; then
  serverDir="$data/server"
  mkdir -p "$serverDir"
  ./build/release/server/passo-server --data-dir "$serverDir" --port 0 >"$serverDir/start.txt" 2>"$serverDir/server.log" &
  server=$!
  trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
  for _ in $(seq 100); do
    grep -q '^passo-server: https://' "$serverDir/start.txt" 2>/dev/null && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q '^passo-server: https://' "$serverDir/start.txt" 2>/dev/null; then
    echo "run: $(head -n 1 "$serverDir/start.txt"), its log in $serverDir/server.log"
    online=(--online "$serverDir/online.json")
  else
    echo "run: the local game server did not start (see $serverDir/server.log); the game plays offline" >&2
  fi
fi

./build/release/src/passo "${online[@]}" "$@"
