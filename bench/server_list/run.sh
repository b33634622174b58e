#!/bin/sh
# Builds zorv and the sandbox and compares `zorv list accounts/subaccount`
# against the sandbox over HTTPS with curl making the same two requests.
#   BUILD_DIR   build folder (default: build in the source tree)
#   PAIRS       interleaved pairs (default: 41)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"
build_targets zorv zorv-sandbox
/usr/bin/python3 "$here/server_list.py" "$build/src/zorv" "$build/sandbox/zorv-sandbox" "${PAIRS:-41}"
