#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test under ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd "${ZORV_BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)"
