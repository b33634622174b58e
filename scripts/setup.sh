#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking zorv
# needs. Idempotent: packages already present are left alone. Runs apt-get as
# root, or through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libcurl4-openssl-dev libssl-dev libsimdjson-dev libjq-dev libonig-dev
  libsecret-1-dev libcpp-httplib-dev libutf8proc-dev zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-format clang-tidy
  openssl ca-certificates curl jq hyperfine python3 time
  gnome-keyring dbus dbus-x11 tinyproxy zsh tmux strace
  file dpkg-dev fakeroot man-db bash-completion
  clang libfuzzer-14-dev
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 autoconf automake libtool
)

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
