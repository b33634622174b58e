#!/bin/sh
# Builds the table rendering benchmark and compares rendering a 10,000-row
# table with `jq -r` doing the same extraction.
#   BUILD_DIR   build folder (default: build in the source tree)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target run_bench_table_render
