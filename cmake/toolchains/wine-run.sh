#!/bin/sh
# Runs a Windows program under Wine: the emulator of the mingw toolchain file.
# WINEPREFIX defaults to a prefix of its own below the build machine's cache,
# created on first use (about 7 s); Wine's diagnostics are off unless WINEDEBUG
# is set, and the Mono and Gecko installers are never offered.
set -e
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/zorv-wine}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if command -v wine64 >/dev/null 2>&1; then
  exec wine64 "$@"
fi
exec /usr/lib/wine/wine64 "$@"
