#!/usr/bin/env bash
# Cross-builds, for x86_64-w64-mingw32, the static libraries that the Windows
# build of zorv links: curl (with OpenSSL and zlib), OpenSSL, jq with
# oniguruma, simdjson, utf8proc and GoogleTest.
#
# The sources are Debian's: the source packages of this machine's release,
# fetched with `apt-get source` through an apt configuration of its own (its
# own deb-src list, package lists and cache below the output folder), so the
# machine's apt lists are left alone; GoogleTest comes from the sources that
# the installed googletest package carries, zlib from libz-mingw-w64-dev.
#
# The libraries go to $ZORV_WINDOWS_DEPS_CACHE/<key> (default
# ~/.cache/zorv-windows-deps/<key>), where the key is a hash of the source
# package versions, the compiler's version and this script with the toolchain
# file and the sources in scripts/windows-deps/: a second run with the same
# versions builds nothing. The folder is printed on standard output (the
# only thing printed there); progress goes to the error stream, each build's
# output to a log beside it.
#
# Environment: ZORV_WINDOWS_DEPS_JOBS (parallel jobs, default the number of
# processors), ZORV_WINDOWS_DEPS_CACHE, ZORV_DEBIAN_MIRROR and
# ZORV_DEBIAN_SECURITY_MIRROR (default deb.debian.org).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
# The date functions jq needs that the mingw C runtime lacks (see build_jq).
jq_time="$root/scripts/windows-deps"
triple=x86_64-w64-mingw32
cache="${ZORV_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zorv-windows-deps}"
jobs="${ZORV_WINDOWS_DEPS_JOBS:-$(nproc)}"
mirror="${ZORV_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
security_mirror="${ZORV_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
sources=(curl openssl jq libonig simdjson utf8proc)

say() { echo "windows-deps: $*" >&2; }
fail() { say "$*"; exit 1; }

for tool in "$triple-gcc-posix" "$triple-g++-posix" "$triple-nm" cmake make autoreconf dpkg-source; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
[ -d /usr/src/googletest ] || fail "/usr/src/googletest is missing (package googletest)"
[ -f "/usr/$triple/lib/libz.a" ] || fail "/usr/$triple/lib/libz.a is missing (package libz-mingw-w64-dev)"

mkdir -p "$cache"
# One build at a time per cache: a second run waits and then reuses it.
exec 9>"$cache/.lock"
flock 9

# --- apt configuration of its own: deb-src entries for this machine's release.
suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ -n "$suite" ] || fail "cannot tell the Debian release from /etc/os-release"
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] $mirror $suite main
deb-src [signed-by=$keyring] $mirror $suite-updates main
deb-src [signed-by=$keyring] $security_mirror $suite-security main
EOF
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)
# As root, apt downloads as the user _apt, who may not enter this folder.
if [ "$(id -u)" -eq 0 ]; then apt_options+=(-o "APT::Sandbox::User=root"); fi

say "source package lists for $suite"
if ! apt-get "${apt_options[@]}" -qq update >"$apt_dir/update.log" 2>&1; then
  if ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1; then
    say "updating the source lists failed (see $apt_dir/update.log); using the lists of an earlier run"
  else
    cat "$apt_dir/update.log" >&2
    fail "cannot fetch the source package lists"
  fi
fi

# The version apt-get source would fetch: the newest in the lists.
source_version() {
  apt-get "${apt_options[@]}" source --print-uris --only-source "$1" 2>/dev/null |
    sed -n "s/^'[^']*' $1_\\([^ ]*\\)\\.dsc .*/\\1/p" | head -n 1
}
versions=""
for p in "${sources[@]}"; do
  v="$(source_version "$p")"
  [ -n "$v" ] || fail "no source package $p in the lists for $suite"
  versions+="$p $v"$'\n'
done
versions+="googletest $(dpkg-query -W -f '${Version}' googletest)"$'\n'
versions+="libz-mingw-w64-dev $(dpkg-query -W -f '${Version}' libz-mingw-w64-dev)"$'\n'
versions+="g++-mingw-w64-x86-64-posix $(dpkg-query -W -f '${Version}' g++-mingw-w64-x86-64-posix)"$'\n'
versions+="recipe $(cat "$0" "$toolchain" "$jq_time"/* | sha256sum | cut -c1-16)"$'\n'
key="$(printf '%s' "$versions" | sha256sum | cut -c1-16)"
prefix="$cache/$key"

if [ -f "$prefix/versions.txt" ]; then
  say "up to date: $prefix"
  echo "$prefix"
  exit 0
fi

say "building into $prefix ($jobs jobs):"
printf '%s' "$versions" | sed 's/^/  /' >&2
work="$cache/work-$key"
stage="$prefix.partial"
rm -rf "$work" "$stage"
mkdir -p "$work/src" "$work/logs" "$stage"

# --- sources
say "fetching the sources"
(
  cd "$work/src"
  for p in "${sources[@]}"; do
    v="$(printf '%s' "$versions" | sed -n "s/^$p //p")"
    apt-get "${apt_options[@]}" -qq source --only-source "$p=$v" >"$work/logs/source-$p.log" 2>&1 ||
      { cat "$work/logs/source-$p.log" >&2; exit 1; }
  done
)
srcdir() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

cmake_build() { # name source-dir [cmake options...]
  local name="$1" dir="$2"
  shift 2
  cmake -S "$dir" -B "$work/build-$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZORV_WINDOWS_DEPS="$stage" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@"
  cmake --build "$work/build-$name" -j "$jobs"
  cmake --install "$work/build-$name"
}

step() { # name command...: runs the command with its output in a log, timed
  local name="$1" start log="$work/logs/$1.log"
  shift
  start="$(date +%s)"
  say "  $name ..."
  # In the background, so that errexit holds inside the command.
  local rc=0
  ("$@") >"$log" 2>&1 &
  wait $! || rc=$?
  if [ "$rc" -ne 0 ]; then
    tail -n 40 "$log" >&2
    fail "$name failed; the whole log is $log"
  fi
  say "  $name done in $(($(date +%s) - start)) s"
}

build_openssl() {
  cd "$(srcdir openssl)"
  ./Configure mingw64 --cross-compile-prefix="$triple-" CC=gcc-posix CXX=g++-posix \
    --prefix="$stage" --libdir=lib no-shared no-tests
  make -j "$jobs" build_libs
  make install_dev
}

build_curl() {
  cmake_build curl "$(srcdir curl)" \
    -DBUILD_CURL_EXE=OFF -DENABLE_UNICODE=ON \
    -DCURL_USE_OPENSSL=ON -DCURL_USE_SCHANNEL=OFF -DOPENSSL_ROOT_DIR="$stage" \
    -DCURL_ZLIB=ON -DZLIB_INCLUDE_DIR="/usr/$triple/include" -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF \
    -DCURL_DISABLE_LDAP=ON -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DCMAKE_C_STANDARD_LIBRARIES="-lws2_32 -lcrypt32 -luser32 -ladvapi32 -lbcrypt"
}

build_oniguruma() {
  cmake_build oniguruma "$(srcdir libonig)" -DENABLE_BINARY_COMPATIBLE_POSIX_API=OFF
}

# The mingw C runtime has no strptime and no timegm, and its gmtime stops at
# the year 3000, so jq's date builtins (fromdate, strptime, mktime, todate of
# later dates) would fail on Windows. jq_time.c supplies them as part of
# libjq; jq_time.h, put in front of each of jq's files, declares them under
# names of their own and defines the HAVE_ macros that make jq use them.
# jq 1.6's mktime turns a local time into UTC with the tm_gmtoff field, which
# the runtime's struct tm lacks (it would answer "mktime not supported"):
# here it calls jq's timegm wrapper instead, whose result is UTC already.
build_jq() {
  cd "$(srcdir jq)"
  cp "$jq_time/jq_time.c" "$jq_time/jq_time.h" src/
  sed -i 's|^LIBJQ_SRC = |LIBJQ_SRC = src/jq_time.c |' Makefile.am
  grep -q '^LIBJQ_SRC = src/jq_time.c ' Makefile.am || fail "jq's Makefile.am has no LIBJQ_SRC"
  sed -i 's/^  time_t t = my_mktime(&tm);$/  time_t t = my_timegm(\&tm);/' src/builtin.c
  grep -q '^  time_t t = my_timegm(&tm);$' src/builtin.c || fail "jq's mktime is not where it was"
  autoreconf -fi
  ./configure --host="$triple" CC="$triple-gcc-posix" --prefix="$stage" \
    --with-oniguruma="$stage" --disable-shared --enable-static \
    --disable-docs --disable-maintainer-mode --disable-valgrind
  # The library target alone misses the generated builtins: build all.
  make -j "$jobs" CPPFLAGS="-include $PWD/src/jq_time.h"
  # The builtins must call the functions of jq_time.c, not the runtime's.
  local used
  used="$("$triple-nm" src/builtin.o | sed -n 's/^ *U \(zorv_jq_[a-z_]*\)$/\1/p' | sort -u | tr '\n' ' ')"
  [ "$used" = "zorv_jq_gmtime_r zorv_jq_strptime zorv_jq_timegm " ] ||
    fail "jq's builtins do not use the date functions of jq_time.c (they use: $used)"
  make install
}

build_simdjson() {
  cmake_build simdjson "$(srcdir simdjson)" -DSIMDJSON_DEVELOPER_MODE=OFF
}

build_utf8proc() {
  cmake_build utf8proc "$(srcdir utf8proc)"
  # The library is static: its users must not declare its functions as
  # imported from a DLL.
  mkdir -p "$stage/lib/pkgconfig"
  cat >"$stage/lib/pkgconfig/libutf8proc.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libutf8proc
Description: UTF8 processing
Version: $(printf '%s' "$versions" | sed -n 's/^utf8proc \([^-]*\).*/\1/p')
Libs: -L\${libdir} -lutf8proc
Cflags: -I\${includedir} -DUTF8PROC_STATIC
EOF
}

build_googletest() {
  cmake_build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
}

start="$(date +%s)"
# Two independent chains side by side: OpenSSL then curl; the rest.
(
  step openssl build_openssl
  step curl build_curl
) &
tls_chain=$!
step oniguruma build_oniguruma
step jq build_jq
step utf8proc build_utf8proc
step googletest build_googletest
step simdjson build_simdjson
wait "$tls_chain" || fail "the OpenSSL and curl builds failed"

# The licences of what zorv.exe carries, for the Windows package.
licences="$stage/share/licences"
mkdir -p "$licences"
for p in "${sources[@]}"; do cp "$(srcdir "$p")/debian/copyright" "$licences/$p.txt"; done
cp /usr/share/doc/googletest/copyright "$licences/googletest.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licences/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/gcc-runtime.txt"

# The installed CMake and pkg-config files name the staging folder: point
# them at the final one.
grep -rlF "$stage" "$stage" --include='*.cmake' --include='*.pc' --include='*-config' |
  xargs -r sed -i "s|$stage|$prefix|g"
printf '%s' "$versions" >"$stage/versions.txt"
rm -rf "$prefix"
mv "$stage" "$prefix"
rm -rf "$work"
say "built in $(($(date +%s) - start)) s: $prefix"
echo "$prefix"
