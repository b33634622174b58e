#!/bin/sh
# Builds zorv and the completion benchmark, caches the synthetic 5 MB
# catalogue in a temporary home, checks with strace that a completion
# request opens no network connection (no socket, no connect, so no server,
# proxy or D-Bus session; the requests run inside a private D-Bus session, so
# that a connection to it would show) and reads no CA certificates, then
# compares its time and memory with `cat` of the cache file. Goals missed
# are reported as MISSED; the exit code is 0 unless a step fails.
#   BUILD_DIR   build folder (default: build in the source tree)
#   REPETITIONS rounds (default: 31)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"

build_targets zorv zorv_bench_completion

catalogue="$build/bench/completion/catalogue-5mb.json"
generator="$root/bench/catalogue_decode/generate_catalogue.py"
if [ ! -f "$catalogue" ] || [ "$generator" -nt "$catalogue" ]; then
  /usr/bin/python3 "$generator" "$catalogue"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
unset ZORV_CLIENTCONFIG ZORV_DEFAULTSERVER
zorv="$build/src/zorv"
bench="$build/bench/completion/zorv_bench_completion"
set -- $("$bench" --prepare "$catalogue")
cache=$1 action=$2 type=$3
"$zorv" --autocomplete=ac:1:bash: >/dev/null  # writes the configuration file

echo "-- system calls of completion requests (strace -f -e trace=network,connect,openat)"
session=""
if command -v dbus-run-session >/dev/null; then session="dbus-run-session --"; fi
missed=0
for request in "$action $type --autocomplete=ac:1:bash:" "$action --autocomplete=ac:1:bash:" \
               "--autocomplete=ac:1:zsh:"; do
  # shellcheck disable=SC2086
  $session strace -f -qq -e trace=network,connect,openat -o "$home/trace" "$zorv" $request \
    >/dev/null 2>&1
  network=$(grep -c -E '(socket|connect|bind|sendto|sendmsg)\(' "$home/trace" || true)
  certificates=$(grep -c -E 'openat\(.*(/etc/ssl|ca-certificates|\.pem|\.crt)' "$home/trace" || true)
  verdict=met
  if [ "$network" -ne 0 ] || [ "$certificates" -ne 0 ]; then verdict=MISSED missed=1; fi
  echo "  zorv $request: network calls $network, CA files opened $certificates (goal 0: $verdict)"
  if [ "$verdict" = MISSED ]; then
    grep -E 'socket|connect|/etc/ssl|ca-cert|\.pem|\.crt' "$home/trace" | head -3 | cut -c1-150
  fi
done

echo "-- time and peak memory"
"$bench" "$zorv" "$cache" "$action" "$type" "${REPETITIONS:-31}" || missed=1
if [ "$missed" -ne 0 ]; then echo "completion: some goals MISSED"; fi
