#!/bin/sh
# Builds the table rendering benchmark and compares rendering a 10,000-row
# table with `jq -r` doing the same extraction.
#   BUILD_DIR   build folder (default: build in the source tree)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"
build_targets zorv_bench_table_render
"$build/bench/table_render/zorv_bench_table_render" 10000 21
