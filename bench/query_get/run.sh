#!/bin/sh
# Builds zorv and the sandbox and compares `zorv get accounts/global-account`,
# whose rendering is made of jq queries, with curl making the same requests
# against the sandbox over HTTPS.
#   BUILD_DIR   build folder (default: build in the source tree)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"
build_targets zorv zorv-sandbox
python3 "$here/compare.py" "$build/src/zorv" "$build/sandbox/zorv-sandbox" "${PAIRS:-41}"
