#!/bin/sh
# Builds zorv, the sandbox and the help benchmark; caches the synthetic 5 MB
# catalogue (bench/catalogue_decode/generate_catalogue.py) in a temporary
# home by asking a sandbox serving it for help once; stops the sandbox, so
# that the server no longer answers; then compares `zorv help ACTION
# GROUP/OBJECT` and `zorv help all` with `cat` of the cache file.
#   BUILD_DIR   build folder (default: build in the source tree)
#   REPETITIONS repetitions per comparison (default: 31)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"

build_targets zorv zorv-sandbox zorv_bench_help

catalogue="$build/bench/help/catalogue-5mb.json"
generator="$root/bench/catalogue_decode/generate_catalogue.py"
if [ ! -f "$catalogue" ] || [ "$generator" -nt "$catalogue" ]; then
  /usr/bin/python3 "$generator" "$catalogue"
fi

home=$(mktemp -d)
sandbox_pid=
cleanup() {
  if [ -n "$sandbox_pid" ]; then kill "$sandbox_pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT

# The log exists before the sandbox starts, so reading it never races the
# background shell's redirection; the first line is the sandbox's URL.
: >"$home/sandbox.log"
"$build/sandbox/zorv-sandbox" --port 0 --test-controls >"$home/sandbox.log" &
sandbox_pid=$!
url=
for _ in $(seq 100); do
  url=$(head -n 1 "$home/sandbox.log")
  [ -n "$url" ] && break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "the sandbox did not start" >&2
  exit 1
fi
curl -sf -o /dev/null -H 'Content-Type: application/json' \
  --data-binary "@-" "$url/__sandbox/config" <<JSON
{"catalogue": $(cat "$catalogue")}
JSON
HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache ZORV_DEFAULTSERVER=$url \
  NO_COLOR=1 "$build/src/zorv" help >/dev/null
kill "$sandbox_pid"
wait "$sandbox_pid" 2>/dev/null || true
sandbox_pid=

cache=$(find "$home/cache" -name commands.json | head -n 1)
# The last command of the catalogue: the last group, object type and action.
set -- $(/usr/bin/python3 -c '
import json, sys
groups = json.load(open(sys.argv[1]))["groups"]
g = sorted(groups)[-1]
o = sorted(groups[g]["objectTypes"])[-1]
a = sorted(groups[g]["objectTypes"][o]["actions"])[-1]
print(a, g + "/" + o)' "$catalogue")
"$build/bench/help/zorv_bench_help" "$build/src/zorv" "$home" "$cache" "$1" "$2" \
  "${REPETITIONS:-31}"
