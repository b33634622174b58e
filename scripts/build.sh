#!/usr/bin/env bash
# Configures and builds zorv, the sandbox, the tests and the benchmarks into
# build/ (or $ZORV_BUILD_DIR), as RelWithDebInfo (or $ZORV_BUILD_TYPE).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${ZORV_BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZORV_BUILD_TYPE:-RelWithDebInfo}" \
  -DZORV_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
