#!/usr/bin/env bash
# Builds every test suite in the debug and the sanitizer configuration and runs them with ctest,
# then builds the game, its programs and the fuzz targets with clang (its warnings, the sanitizers)
# and runs each fuzz target for a bounded time (PASSO_FUZZ_SECONDS, 25 s unless told), then builds the browser
# version and plays it in headless chromium.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=${PASSO_JOBS:-$(nproc)}
status=0
summary=()

for preset in debug asan; do
  echo "=== $preset: configure and build"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$jobs"; then
    summary+=("$preset: BUILD FAILED")
    status=1
    continue
  fi
  echo "=== $preset: tests"
  if ctest --preset "$preset" -j "$jobs" --timeout 300; then
    summary+=("$preset: all tests passed")
  else
    summary+=("$preset: TESTS FAILED")
    status=1
  fi
done

echo "=== clang: configure and build"
if ! cmake --preset clang -DPASSO_FUZZ_SECONDS="${PASSO_FUZZ_SECONDS:-25}" >/dev/null || ! cmake --build --preset clang -j "$jobs"; then
  summary+=("clang: BUILD FAILED")
  status=1
else
  echo "=== clang: fuzz targets"
  # Each target runs for its seconds on one core: as many at once as there are cores.
  if ctest --preset fuzz -j "$jobs"; then
    summary+=("clang: built; every fuzz target held")
  else
    summary+=("clang: FUZZ TARGETS FAILED")
    status=1
  fi
fi

# The browser version, played in headless chromium.
echo "=== web: build and play level 1 in chromium"
if PASSO_JOBS=$jobs ./scripts/web-test.sh; then
  summary+=("web: the browser test passed")
else
  summary+=("web: BROWSER TEST FAILED")
  status=1
fi

echo
echo "=== summary"
printf '  %s\n' "${summary[@]}"
if [ $status -eq 0 ]; then echo "PASS"; else echo "FAIL"; fi
exit $status
