#!/bin/sh
# Start-up and cache reading of zorv side by side with reference commands,
# interleaved in one run; each case prints the medians, the median of the
# per-pair ratios and whether the goal is met.
#   BUILD_DIR   build folder (default: build in the source tree)
#   REPETITIONS pairs per comparison (default: 41)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"
runs=${REPETITIONS:-41}

build_targets zorv zorv_bench_compare zorv_bench_catalogue_read zorv_bench_catalogue_decode

zorv="$build/src/zorv"
compare="$build/bench/startup/zorv_bench_compare"
reader="$build/bench/startup/zorv_bench_catalogue_read"
curl=$(command -v curl)

work=$(mktemp -d "${TMPDIR:-/tmp}/zorv-bench-startup-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/cache"
# A clean environment without a session bus: the runs see only this home.
clean() {
  env -i HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TERM=dumb "$@"
}
clean "$zorv" --version >/dev/null

echo "-- start-up (no session bus)"
clean "$compare" "zorv --version vs curl --version" 1.0 "$runs" -- "$zorv" --version -- "$curl" --version
clean "$compare" "zorv list config vs curl --version" 1.0 "$runs" -- "$zorv" list config -- "$curl" --version

echo "-- start-up with a session bus and an unlocked keyring"
# with-keyring.sh gives the command a private D-Bus session with an unlocked
# keyring and a fresh home of its own.
sh "$root/tests/keyring/with-keyring.sh" sh -c '
  "$1" --version >/dev/null
  "$2" "zorv --version, keyring vs curl --version" 1.0 "$4" -- "$1" --version -- "$3" --version
' keyring "$zorv" "$compare" "$curl" "$runs" || echo "(keyring case skipped: gnome-keyring or dbus missing)"

echo "-- the cached 5 MB catalogue"
served="$build/bench/catalogue_decode/catalogue-5mb.json"
if [ ! -f "$served" ] || [ "$root/bench/catalogue_decode/generate_catalogue.py" -nt "$served" ]; then
  /usr/bin/python3 "$root/bench/catalogue_decode/generate_catalogue.py" "$served"
fi
# The cache folder of the default configuration is named by the first half
# of the SHA-256 digest of the configuration file's path.
config="$work/config/Ostrel/zorv/config.json"
hash=$(printf '%s' "$config" | sha256sum | cut -c1-32)
folder="$work/cache/Ostrel/zorv/$hash"
mkdir -p "$folder"
"$reader" --store "$served" "$folder/commands.json" "$folder/commands.index"
served_mib=$(awk -v b="$(stat -c %s "$served")" 'BEGIN { printf "%.1f", b / 1048576 }')
stored_mib=$(awk -v b="$(stat -c %s "$folder/commands.json")" 'BEGIN { printf "%.1f", b / 1048576 }')
echo "served ${served_mib} MiB, stored ${stored_mib} MiB, index $(stat -c %s "$folder/commands.index") bytes"
clean "$compare" "read of the cache (index + 1 definition) vs cat" 5.0 "$runs" \
  -- "$reader" "$folder/commands.json" "$folder/commands.index" -- cat "$folder/commands.json"
# A mistyped command reads the cache once for its suggestions, without the server.
clean "$compare" "zorv lst (suggestions from the cache) vs cat" 5.0 "$runs" \
  -- "$zorv" lst -- cat "$folder/commands.json"

echo "-- peak memory reading the cache (goal: served size + 8 MiB)"
goal_kib=$(awk -v b="$(stat -c %s "$served")" 'BEGIN { printf "%d", b / 1024 + 8192 }')
peak() {
  label=$1
  shift
  kib=$(clean /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
  verdict=MISSED
  [ "$kib" -le "$goal_kib" ] && verdict=met
  printf '%-44s peak RSS %6.1f MiB (goal <= %.1f MiB): %s\n' "$label" \
    "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$(awk -v k="$goal_kib" 'BEGIN { print k / 1024 }')" "$verdict"
}
peak "read of the cache (index + 1 definition)" "$reader" "$folder/commands.json" "$folder/commands.index"
peak "zorv lst (suggestions from the cache)" "$zorv" lst
peak "zorv --version" "$zorv" --version
