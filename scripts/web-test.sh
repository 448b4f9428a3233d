#!/usr/bin/env bash
# Builds the browser version and plays level 1 in headless chromium (tests/web/play.mjs); the
# screenshots and figures land in build/web-test/. Arguments go to the test (--measure).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web.sh >/dev/null
node tests/web/play.mjs "$@"
