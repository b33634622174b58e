#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine as a user would
# (apt-get install ./zorv_*.deb), checks the installed program, its manual page
# and its bash completion from the installed files, and removes it again.
# Needs root (or sudo) and a machine without another zorv package.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${ZORV_PACKAGE_DIR:-build-package}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

home="$(mktemp -d)"
rm -f "$dir"/*.deb
if ! scripts/package.sh >"$home/package.log" 2>&1; then
  cat "$home/package.log" >&2
  echo "package check: building the package failed" >&2
  exit 1
fi
deb="$(ls "$PWD/$dir"/zorv_*.deb)"
session="zorv-package-check-$$"
sandbox_pid=""
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  if [ -n "$sandbox_pid" ]; then kill "$sandbox_pid" 2>/dev/null || true; wait "$sandbox_pid" 2>/dev/null || true; fi
  $SUDO apt-get -o DPkg::Lock::Timeout=300 remove -y -qq zorv >/dev/null 2>&1 || true
  rm -rf "$home"
}
trap cleanup EXIT

$SUDO apt-get -o DPkg::Lock::Timeout=300 install -y -qq "$deb" >/dev/null
fail() { echo "package check: $*" >&2; exit 1; }
run() { env -i PATH=/usr/bin:/bin HOME="$home" TERM=xterm "$@"; }

version="$(run zorv --version)" || fail "zorv --version failed"
echo "installed: $version"
man_path="$(run man -w zorv)" || fail "man -w zorv finds no page"
[ "$man_path" = /usr/share/man/man1/zorv.1.gz ] || fail "manual page at $man_path"
# The installed page passes the checks of the built one (man --warnings, lexgrog,
# its sections and texts).
sh packaging/manpage_test.sh "$man_path" README.md >/dev/null || fail "manual page: $(sh packaging/manpage_test.sh "$man_path" README.md)"
echo "manual page: $man_path"
[ -f /usr/share/bash-completion/completions/zorv ] || fail "no bash completion file"
[ -f /usr/share/zsh/vendor-completions/_zorv ] || fail "no zsh completion file"
[ -f /usr/share/fish/vendor_completions.d/zorv.fish ] || fail "no fish completion file"

# A TAB in an interactive bash whose only set-up is bash-completion: the
# drop-in file loads the integration that zorv prints. Completion needs a
# catalogue, so the configuration's server is the sandbox of the build.
"$PWD/$dir/sandbox/zorv-sandbox" --port 0 >"$home/sandbox.out" 2>&1 &
sandbox_pid=$!
for _ in $(seq 1 100); do grep -q '^http' "$home/sandbox.out" && break; sleep 0.05; done
url="$(head -1 "$home/sandbox.out")"
mkdir "$home/tab"  # a home whose first configuration names the sandbox
tmux new-session -d -s "$session" -x 120 -y 20 \
  "env -i PATH=/usr/bin:/bin HOME=$home/tab TERM=xterm ZORV_DEFAULTSERVER=$url \
    PS1='package-check> ' bash --norc --noprofile -i"
# Each step waits for the shell's next prompt, so that no key arrives while
# bash-completion is still being read.
prompts() { tmux capture-pane -p -t "$session" | grep -o 'package-check>' | wc -l; }
wait_prompts() {
  for _ in $(seq 1 100); do [ "$(prompts)" -ge "$1" ] && return 0; sleep 0.05; done
  fail "no shell prompt: $(tmux capture-pane -p -t "$session")"
}
# TAB after "zorv logi" in the shell of the tmux session must give "zorv login".
expect_tab_completes() {
  tmux send-keys -t "$session" 'zorv logi' Tab
  for _ in $(seq 1 50); do
    if tmux capture-pane -p -t "$session" | grep -q 'zorv login'; then
      echo "$1 TAB completion: 'zorv logi' became 'zorv login'"
      return 0
    fi
    sleep 0.1
  done
  fail "$1 TAB did not complete 'zorv logi': $(tmux capture-pane -p -t "$session")"
}
wait_prompts 1
tmux send-keys -t "$session" '. /usr/share/bash-completion/bash_completion' Enter
wait_prompts 2
expect_tab_completes bash

# The same in a fish that knows nothing of zorv but the vendor completion file.
tmux kill-session -t "$session" 2>/dev/null || true
tmux new-session -d -s "$session" -x 120 -y 20 \
  "env -i PATH=/usr/bin:/bin HOME=$home/tab TERM=xterm ZORV_DEFAULTSERVER=$url \
    fish -i -C 'function fish_prompt; echo \"package-check> \"; end; set -g fish_greeting'"
wait_prompts 1
expect_tab_completes fish

$SUDO apt-get -o DPkg::Lock::Timeout=300 remove -y -qq zorv >/dev/null
if command -v zorv >/dev/null 2>&1 && [ "$(command -v zorv)" = /usr/bin/zorv ]; then
  fail "zorv is still installed after removal"
fi
echo "package check: ok"
