#!/usr/bin/env bash
# Sets up a fresh machine, builds zorv and the sandbox server, and shows zorv's
# main job: log in to the sandbox over HTTPS, look around, run a few commands,
# log out. Everything happens in a temporary home; nothing of yours is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build="${ZORV_BUILD_DIR:-build}"
zorv="$PWD/$build/src/zorv"
sandbox="$PWD/$build/sandbox/zorv-sandbox"

demo_home="$(mktemp -d)"
sandbox_pid=""
cleanup() {
  if [ -n "$sandbox_pid" ]; then kill "$sandbox_pid" 2>/dev/null || true; wait "$sandbox_pid" 2>/dev/null || true; fi
  rm -rf "$demo_home"
}
trap cleanup EXIT
export HOME="$demo_home" XDG_CONFIG_HOME="$demo_home/config" XDG_CACHE_HOME="$demo_home/cache"

# The sandbox prints its URL and the file of its self-signed CA first.
"$sandbox" --port 0 --tls --state-dir "$demo_home/sandbox" > "$demo_home/sandbox.log" &
sandbox_pid=$!
for _ in $(seq 1 100); do
  grep -q '^CA file: ' "$demo_home/sandbox.log" 2>/dev/null && break
  sleep 0.05
done
url="$(head -n 1 "$demo_home/sandbox.log")"
ca="$(sed -n 's/^CA file: //p' "$demo_home/sandbox.log")"
export SSL_CERT_FILE="$ca" CURL_CA_BUNDLE="$ca"

bold="" plain=""
if [ -t 1 ]; then bold=$'\033[1m' plain=$'\033[0m'; fi
# Shows each command as typed, with the value after --password as ***.
step() {
  local shown=() prev=""
  for word in "$@"; do
    if [ "$prev" = "--password" ]; then shown+=("***"); else shown+=("$word"); fi
    prev=$word
  done
  printf '\n%s$ zorv %s%s\n' "$bold" "${shown[*]}" "$plain"
  "$zorv" "$@"
}

step --version
step login --url "$url" --user alice --password Sandbox-Alice-1 --subdomain ostrel-demo
step
step list accounts/subaccount
step get accounts/global-account
step --format json list accounts/directory
step list config
step logout
