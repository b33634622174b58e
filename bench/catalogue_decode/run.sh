#!/bin/sh
# Builds the catalogue decoding benchmark, generates the synthetic 5 MB
# catalogue once, and compares reading it with `cat` of the same file.
#   BUILD_DIR   build folder (default: build in the source tree)
#   REPETITIONS repetitions per comparison (default: 31)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"

build_targets zorv_bench_catalogue_decode

catalogue="$build/bench/catalogue_decode/catalogue-5mb.json"
if [ ! -f "$catalogue" ] || [ "$here/generate_catalogue.py" -nt "$catalogue" ]; then
  /usr/bin/python3 "$here/generate_catalogue.py" "$catalogue"
fi
"$build/bench/catalogue_decode/zorv_bench_catalogue_decode" "$catalogue" "${REPETITIONS:-31}"
