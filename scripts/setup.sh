#!/usr/bin/env bash
# Installs the Debian packages that building and testing passo needs.
# Idempotent: when every package is already installed it does nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
  libsdl2-dev libstb-dev libepoxy-dev libopenal-dev libpng-dev fonts-dejavu-core
  libgl1-mesa-dri xvfb xauth
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev libpqxx-dev postgresql util-linux libicu-dev
  # The browser build and its test: Emscripten, and chromium driven by Playwright (from npm).
  emscripten chromium node-blueimp-md5
  # The clang build: its warnings, the sanitizers and libFuzzer.
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm comes with Debian's package or with another build of node that is already there.
command -v npm >/dev/null 2>&1 || missing+=(npm)

# The browser test's one npm package, pinned in tests/web/package-lock.json.
install_playwright() {
  local web
  web="$(dirname "$0")/../tests/web"
  if [ ! -d "$web/node_modules/playwright-core" ]; then
    echo "setup: installing playwright-core for the browser test"
    npm ci --prefix "$web" --no-audit --no-fund --loglevel=error
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  install_playwright
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
install_playwright
