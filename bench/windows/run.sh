#!/bin/sh
# zorv.exe's start-up under Wine side by side with a hello-world program under
# Wine, interleaved in one run: what zorv adds to Wine's own start of a
# process. Then a rendering's queries that need the query engine, run in one
# worker process (as renderings run them) side by side with one worker
# process per query. Prints the medians, the median of the per-pair ratios
# and whether the goal is met.
#   BUILD_DIR          Linux build folder for the comparing tool (default: build)
#   WINDOWS_BUILD_DIR  folder of scripts/windows-build.sh (default: build-windows)
#   REPETITIONS        pairs per comparison (default: 41)
#   QUERIES            engine queries of the rendering (default: 10)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"
runs=${REPETITIONS:-41}
windows_build=${WINDOWS_BUILD_DIR:-$root/build-windows}
zorv="$windows_build/src/zorv.exe"
if [ ! -f "$zorv" ]; then
  echo "(skipped: no $zorv; scripts/windows-build.sh builds it)"
  exit 0
fi

build_targets zorv_bench_compare
compare="$build/bench/startup/zorv_bench_compare"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

work=$(mktemp -d "${TMPDIR:-/tmp}/zorv-bench-windows-XXXXXX")
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME="$work/home"
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$HOME"
x86_64-w64-mingw32-gcc-posix -O2 -static "$here/hello.c" -o "$work/hello.exe"
x86_64-w64-mingw32-gcc-posix -O2 -static "$here/hello_imports.c" -o "$work/hello_imports.exe" \
  -lws2_32 -lcrypt32 -luser32 -ladvapi32 -lbcrypt -lshlwapi -lshell32 -lole32
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' '; }
if [ "$(imports "$zorv")" != "$(imports "$work/hello_imports.exe")" ]; then
  echo "(zorv.exe imports $(imports "$zorv")but hello_imports.exe $(imports "$work/hello_imports.exe"): update hello_imports.c)"
fi
"$wine" wineboot --init </dev/null >/dev/null 2>&1
"$wineserver" -w
# One Wine server for the whole run, as when the user works in one console.
"$wineserver" -p
"$wine" "$zorv" --version >/dev/null

echo "-- start-up under Wine (one running Wine server)"
# Against a program that prints a line: Wine's loading of the Windows DLLs
# zorv.exe imports (about twice hello.exe's start here) and zorv's own start.
"$compare" "zorv.exe --version vs hello.exe" 3.0 "$runs" -- "$wine" "$zorv" --version -- "$wine" "$work/hello.exe"
# Against a program that prints a line and imports the same DLLs: zorv's own.
"$compare" "zorv.exe --version vs hello.exe with zorv's imports" 1.5 "$runs" \
  -- "$wine" "$zorv" --version -- "$wine" "$work/hello_imports.exe"

queries_exe="$windows_build/bench/windows/zorv_bench_rendering_queries.exe"
if [ ! -f "$queries_exe" ]; then
  echo "(skipped the engine queries: no $queries_exe;"
  echo " ZORV_WINDOWS_TARGETS=zorv_bench_rendering_queries scripts/windows-build.sh builds it)"
  exit 0
fi
queries=${QUERIES:-10}
"$wine" "$queries_exe" shared 1
echo "-- a rendering's $queries engine queries under Wine"
# Each query alone costs a process start and compiling its program again;
# shared, one start and one compile for all of them.
"$compare" "$queries queries: one worker vs one per query" 0.5 "$runs" \
  -- "$wine" "$queries_exe" shared "$queries" -- "$wine" "$queries_exe" separate "$queries"
