#!/usr/bin/env bash
# Runs the unit tests of the Windows build (scripts/windows-build.sh) and a
# start of zorv.exe under Wine through ctest, which starts each test through
# the toolchain's emulator. Wine gets a prefix of its own and HOME in a
# temporary folder, and one server for the whole run; the server is ended
# and the folder removed at the end.
# A test that takes over two minutes fails. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${ZORV_WINDOWS_BUILD_DIR:-build-windows}"
jobs="${ZORV_JOBS:-$(nproc)}"

tmp="$(mktemp -d)"
export WINEPREFIX="$tmp/wine" HOME="$tmp/home"
mkdir -p "$HOME" "$WINEPREFIX"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Debian's wineserver ends as soon as its last program does, and with it
# Wine's own services. Started again by whichever test comes next, the
# services would hold that test's output open until the server ends again,
# so ctest waits that long for it. One persistent server for the whole run
# instead, whose services wineboot starts, with no test's output.
"$wineserver" -p </dev/null >/dev/null 2>&1
# Creating the prefix takes several seconds: do it before the first test.
start="$(date +%s)"
cmake/toolchains/wine-run.sh wineboot --init </dev/null >/dev/null 2>&1
echo "Wine prefix ready in $(($(date +%s) - start)) s" >&2
# Wine itself fails to start a program now and then (about once in several
# thousand starts: wine64 exits 1 within milliseconds, before the program ran
# and with nothing printed), so a run of some six hundred starts would fail
# every dozen or so runs for no fault of zorv. A failed test is run once more;
# ctest's output still shows the failed attempt.
ctest --test-dir "$dir" --output-on-failure --timeout 120 -j "$jobs" -L 'unit|packaging' \
  --repeat until-pass:2 "$@" </dev/null
