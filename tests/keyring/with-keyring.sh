#!/bin/sh
# Runs a command with HOME and the XDG folders in a fresh temporary folder,
# inside a private D-Bus session whose unlocked keyring daemon serves the
# Secret Service. With --no-bus the command runs without any D-Bus session,
# so no credential store answers. The command sees ZORV_KEYRING_SANDBOX set
# to "keyring" or "nobus". Exit code 77: the tools are not installed.
set -eu

mode=keyring
if [ "${1:-}" = "--no-bus" ]; then
  mode=nobus
  shift
fi
if [ "$mode" = keyring ]; then
  for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "with-keyring.sh: $tool is not installed" >&2
      exit 77
    fi
  done
fi

sandbox=$(mktemp -d "${TMPDIR:-/tmp}/zorv-keyring-XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/cache" "$sandbox/share" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"
export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_DATA_HOME="$sandbox/share"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export ZORV_KEYRING_SANDBOX="$mode"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

status=0
if [ "$mode" = nobus ]; then
  "$@" || status=$?
else
  # The daemon creates and unlocks the login keyring with the empty password
  # it reads from standard input (at least one byte is needed).
  dbus-run-session -- sh -c '
    echo "" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 77
    exec "$@"' with-keyring "$@" || status=$?
fi
exit "$status"
