#!/usr/bin/env bash
# Builds the browser version into build/web/ (index.html, passo.js, passo.wasm, passo.data).
set -euo pipefail
cd "$(dirname "$0")/.."
# em++ runs its JavaScript optimiser with node, which must find Debian's acorn there.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "${PASSO_JOBS:-$(nproc)}"
echo "web: the page is in build/web/ (serve it, for example with: ./build/release/server/passo-server --web build/web)"
