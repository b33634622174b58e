#!/usr/bin/env bash
# Cross-builds zorv.exe for 64-bit Windows into build-windows/ (or
# $ZORV_WINDOWS_BUILD_DIR) as Release (or $ZORV_BUILD_TYPE), and packs
# zorv-windows-x86_64.zip there: zorv.exe, a README and the licences of the
# libraries linked into it.
# ZORV_WINDOWS_TARGETS="t1 t2" builds those targets too (unit-test programs
# for scripts/windows-test.sh), "all" every target.
#
# The libraries come from scripts/windows-deps.sh (built once, then reused);
# the toolchain is cmake/toolchains/x86_64-w64-mingw32.cmake. Extra arguments
# go to cmake's configure step. scripts/windows-test.sh runs the unit tests
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${ZORV_WINDOWS_BUILD_DIR:-build-windows}"
jobs="${ZORV_JOBS:-$(nproc)}"

deps="$(ZORV_WINDOWS_DEPS_JOBS="$jobs" scripts/windows-deps.sh)"
# A new dependency folder (other versions) invalidates every cached path.
if [ "$(cat "$dir/windows-deps" 2>/dev/null)" != "$deps" ]; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
cmake -S . -B "$dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
  -DZORV_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE="${ZORV_BUILD_TYPE:-Release}" \
  -DZORV_WERROR=ON "$@" >/dev/null
echo "$deps" >"$dir/windows-deps"
# zorv, and the targets of ZORV_WINDOWS_TARGETS; "all" builds every target.
if [ "${ZORV_WINDOWS_TARGETS:-}" = all ]; then
  targets=()
else
  read -r -d '' -a targets <<<"zorv ${ZORV_WINDOWS_TARGETS:-}" || true
  targets=(--target "${targets[@]}")
fi
cmake --build "$dir" -j "$jobs" "${targets[@]}"

# zorv.exe must run without any DLL beside it: every DLL it imports has to be
# one of Windows' own (those Wine provides).
system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
for exe in "$dir/src/zorv.exe"; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p'); do
    if [ ! -e "$system_dlls/${dll,,}" ]; then
      echo "$exe imports $dll, which is not part of Windows: link it statically" >&2
      exit 1
    fi
  done
done

# The package: one folder in the zip, so that unpacking makes no mess.
stage="$dir/package/zorv-windows-x86_64"
rm -rf "$dir/package"
mkdir -p "$stage/licences"
cp "$dir/src/zorv.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/zorv.exe"
cp packaging/windows/README.txt "$stage/"
# GoogleTest is in the test programs only.
for licence in "$deps/share/licences/"*; do
  [ "${licence##*/}" = googletest.txt ] || cp "$licence" "$stage/licences/"
done
zip="$PWD/$dir/zorv-windows-x86_64.zip"
rm -f "$zip"
(cd "$dir/package" && cmake -E tar cf "$zip" --format=zip zorv-windows-x86_64)
echo "built $dir/src/zorv.exe and $zip" >&2
