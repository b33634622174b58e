#!/bin/sh
# zorv.exe starts on its own (no DLL beside it), reports its version on
# standard output and exits 0.
#   version_test.sh EMULATOR path/to/zorv.exe VERSION
set -eu
out="$("$1" "$2" --version)" || { echo "zorv.exe --version exited $?"; exit 1; }
# A Windows program may end its lines with CR LF.
out="$(printf '%s' "$out" | tr -d '\r')"
expected="Ostrel ZORV command line interface (client v$3)"
[ "$out" = "$expected" ] || { echo "zorv.exe --version printed: $out"; exit 1; }
echo "zorv.exe --version: ok"
