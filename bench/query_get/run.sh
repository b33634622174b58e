#!/bin/sh
# Builds zorv and the sandbox and compares `zorv get accounts/global-account`,
# whose rendering is made of jq queries, with curl making the same requests
# against the sandbox over HTTPS.
#   BUILD_DIR   build folder (default: build in the source tree)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target zorv zorv-sandbox >/dev/null
python3 "$here/compare.py" "$build/src/zorv" "$build/sandbox/zorv-sandbox" "${PAIRS:-41}"
