#!/usr/bin/env bash
# Installs the Debian packages zorv needs. Idempotent: packages already
# present are left alone. Runs apt-get as root, or through sudo otherwise.
#   scripts/setup.sh           everything for building, testing and benchmarking
#   scripts/setup.sh package   only what building the Debian packages needs
#                              (scripts/package.sh): compilers, libraries, packaging tools
set -euo pipefail

# Building zorv and zorv-sandbox, their manual page and the packages.
build_packages=(
  build-essential cmake ninja-build pkg-config python3
  libcurl4-openssl-dev libssl-dev libsimdjson-dev libjq-dev libonig-dev
  libsecret-1-dev libcpp-httplib-dev libutf8proc-dev zlib1g-dev
  file dpkg-dev fakeroot
)
# The tests, the checks, the benchmarks, the fuzzing and the Windows build.
test_packages=(
  git googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-format clang-tidy
  openssl ca-certificates curl jq hyperfine time
  gnome-keyring dbus dbus-x11 tinyproxy zsh fish tmux strace
  man-db bash-completion
  clang libfuzzer-14-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 autoconf automake libtool
)

case "${1:-all}" in
  package) packages=("${build_packages[@]}") ;;
  all) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
