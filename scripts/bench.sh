#!/usr/bin/env bash
# Builds and runs every benchmark in bench/: each compares zorv side by side
# with a reference command in one run and prints medians and ratios.
#   --large  adds the largest sizes (ZORV_BENCH_LARGE=1), which take minutes
set -euo pipefail
if [ "${1:-}" = --large ]; then export ZORV_BENCH_LARGE=1; fi
cd "$(dirname "$0")/.."
scripts/setup.sh
export BUILD_DIR="${ZORV_BUILD_DIR:-$PWD/build}"
for runner in bench/*/run.sh; do
  echo "== ${runner%/run.sh}"
  sh "$runner"
done
