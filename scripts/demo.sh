#!/usr/bin/env bash
# Sets up a fresh machine, builds zorv and shows its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
zorv="${ZORV_BUILD_DIR:-build}/src/zorv"
demo_home="$(mktemp -d)"
trap 'rm -rf "$demo_home"' EXIT
export HOME="$demo_home" XDG_CONFIG_HOME="$demo_home/config" XDG_CACHE_HOME="$demo_home/cache"
"$zorv" --version
"$zorv"
