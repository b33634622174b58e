#!/bin/sh
# Builds zorv and the sandbox, generates a seed of 5,000 subaccounts in 500
# directories, and compares 'zorv target --hierarchy' (up to its first
# screen) and 'zorv target -sa X' with curl fetching the same hierarchy from
# the sandbox, interleaved in one run.
#   BUILD_DIR   build folder (default: build in the source tree)
#   REPETITIONS repetitions per comparison (default: 9)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"

build_targets zorv zorv-sandbox

seed="$build/bench/target/seed-5000.json"
mkdir -p "$(dirname "$seed")"
if [ ! -f "$seed" ] || [ "$here/generate_seed.py" -nt "$seed" ]; then
  /usr/bin/python3 "$here/generate_seed.py" "$seed"
fi
/usr/bin/python3 "$here/compare.py" "$build/src/zorv" "$build/sandbox/zorv-sandbox" "$seed" \
  "${REPETITIONS:-9}"
