#!/bin/sh
# Builds the table rendering benchmark and compares rendering tables of
# 10,000 and 100,000 rows (and, with ZORV_BENCH_LARGE=1, 1,000,000 rows)
# with `jq -r` doing the same extraction: time and peak memory.
#   BUILD_DIR        build folder (default: build in the source tree)
#   ZORV_BENCH_LARGE 1 to add the largest size (a 239 MB answer)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"
build_targets zorv_bench_table_render
bench="$build/bench/table_render/zorv_bench_table_render"
"$bench" 10000 21
echo
"$bench" 100000 7 paths
if [ "${ZORV_BENCH_LARGE:-0}" = 1 ]; then
  echo
  "$bench" 1000000 3 paths
fi
