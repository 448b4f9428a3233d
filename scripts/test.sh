#!/usr/bin/env bash
# Builds every test suite in the debug and the sanitizer configuration and runs them with ctest.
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

echo
echo "=== summary"
printf '  %s\n' "${summary[@]}"
if [ $status -eq 0 ]; then echo "PASS"; else echo "FAIL"; fi
exit $status
