#!/usr/bin/env bash
# Runs every fuzz target of tests/fuzz/ for a longer time than make test does: SECONDS each (300
# unless given), one after the other, on its seeds and on what earlier runs kept in
# build/clang/tests/fuzz/corpus/. Stops at the first target that fails; the input that broke it
# is in build/clang/tests/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
cmake --preset clang -DPASSO_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset clang -j "${PASSO_JOBS:-$(nproc)}"
ctest --preset fuzz -j 1 --timeout $((seconds * 2 + 120)) --verbose
