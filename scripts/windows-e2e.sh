#!/usr/bin/env bash
# Runs the end-to-end suite of zorv.exe under Wine (tests/e2e/windows): builds
# the Linux sandbox, the suite and its helper in the Linux build folder
# (build/, or $ZORV_BUILD_DIR, configured by scripts/build.sh when it is not
# there yet) and runs the suite against the zorv.exe given as the first
# argument (default: build-windows/src/zorv.exe from scripts/windows-build.sh).
# The suite makes its own Wine prefix in a temporary folder and ends its Wine
# server at the end. Extra arguments go to the test program (e.g.
# --gtest_filter=...). With --native instead of a zorv.exe, the same cases
# run against the Linux zorv, which checks the suite's own logic.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${ZORV_BUILD_DIR:-build}"
jobs="${ZORV_JOBS:-$(nproc)}"

exe="${1:-${ZORV_WINDOWS_BUILD_DIR:-build-windows}/src/zorv.exe}"
[ $# -gt 0 ] && shift

if [ ! -f "$dir/CMakeCache.txt" ]; then
  ZORV_BUILD_DIR="$dir" scripts/build.sh
fi
cmake --build "$dir" -j "$jobs" --target zorv-sandbox zorv zorv_e2e_windows_test

if [ "$exe" = "--native" ]; then
  exec env ZORV_WINDOWS_EXE= ZORV_WINDOWS_E2E_NATIVE=1 \
    "$dir/tests/e2e/windows/zorv_e2e_windows_test" "$@"
fi
if [ ! -f "$exe" ]; then
  echo "no zorv.exe at $exe: build it with scripts/windows-build.sh or give its path" >&2
  exit 1
fi
exec env ZORV_WINDOWS_EXE="$(realpath "$exe")" "$dir/tests/e2e/windows/zorv_e2e_windows_test" "$@"
