#!/usr/bin/env bash
# Builds the browser version and the game server, then plays level 1 in headless chromium on the
# page the game server serves on loopback (tests/web/play.mjs); the screenshots and figures land
# in build/web-test/. Arguments go to the test (--measure).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PASSO_JOBS:-$(nproc)}
PASSO_JOBS=$jobs ./scripts/web.sh >/dev/null
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target passo-server >/dev/null
node tests/web/play.mjs --server build/debug/server/passo-server "$@"
