#!/bin/sh
# Writes the manual page zorv(1), gzip-compressed, from what the built program
# prints, so that it follows the program's own help texts: the product line
# of `zorv --version`, the help with every client command and option
# (`zorv help all`) and the help page of each client command listed there.
# Help pages need a catalogue, so the program asks the built sandbox server,
# started here on a free loopback port with an empty catalogue: the page
# holds no server commands, which come from the CLI server at run time.
#   manpage.sh ZORV SANDBOX OUTPUT WORKDIR VERSION
set -eu
zorv="$1" sandbox="$2" output="$3" work="$4" version="$5"

rm -rf "$work"
mkdir -p "$work/home"
printf '{"catalogue": {"groups": {}}}\n' >"$work/seed.json"
"$sandbox" --port 0 --seed "$work/seed.json" >"$work/sandbox.out" 2>&1 &
sandbox_pid=$!
trap 'kill "$sandbox_pid" 2>/dev/null || true; wait "$sandbox_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
url=""
for _ in $(seq 1 200); do
  url="$(sed -n '1s/^\(http[^ ]*\)$/\1/p' "$work/sandbox.out")"
  [ -n "$url" ] && break
  sleep 0.05
done
[ -n "$url" ] || { echo "manpage.sh: the sandbox did not start: $(cat "$work/sandbox.out")" >&2; exit 1; }

run() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_CACHE_HOME="$work/home/cache" NO_COLOR=1 TERM=dumb \
    ZORV_DEFAULTSERVER="$url" "$zorv" "$@" 2>/dev/null
}
# Roff input that shows the text as it is, from the left margin (the pages
# are laid out for 80 columns).
verbatim() {
  echo ".nf"
  echo ".in 0"
  sed -e 's/[[:space:]]*$//' -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
  echo ".in"
  echo ".fi"
}

version_line="$(run --version)" || { echo "manpage.sh: $zorv --version failed" >&2; exit 1; }
product="$(printf '%s\n' "$version_line" | sed 's/ *(.*$//')"
run help all >"$work/all.txt" || { echo "manpage.sh: $zorv help all failed" >&2; exit 1; }
run help >"$work/general.txt" || true
synopsis="$(sed -n 's/^Usage: \(zorv .*\)$/\1/p' "$work/all.txt" | head -1)"
[ -n "$synopsis" ] || synopsis="zorv [OPTIONS] ACTION [GROUP/OBJECT] [PARAMS]"
# The client commands: the first column of the rows of the "General actions"
# table (between its third rule and the next).
sed -n '/^General actions:/,/^$/p' "$work/all.txt" | grep -v -- '^ *-\{3,\}' |
  sed -n '3,$s/^  \([a-z][a-z ]*[a-z]\)  .*$/\1/p' >"$work/commands.txt"

{
  echo ".TH ZORV 1 \"\" \"zorv $version\" \"User Commands\""
  echo ".SH NAME"
  echo "zorv \\- $product"
  echo ".SH SYNOPSIS"
  printf '.B %s\n' "$(printf '%s' "$synopsis" | sed 's/\\/\\e/g')"
  echo ".SH DESCRIPTION"
  verbatim <"$work/all.txt"
  if [ -s "$work/commands.txt" ]; then
    echo ".SH CLIENT COMMANDS"
    while read -r command; do
      # shellcheck disable=SC2086 # the command's words are separate arguments
      # (A page that is the general help, as for help itself, says nothing new.)
      if run help $command >"$work/page.txt" && [ -s "$work/page.txt" ] &&
        ! cmp -s "$work/page.txt" "$work/general.txt"; then
        echo ".SS zorv $command"
        verbatim <"$work/page.txt"
      fi
    done <"$work/commands.txt"
  fi
} >"$work/zorv.1"
gzip -9n <"$work/zorv.1" >"$output.tmp"
mv "$output.tmp" "$output"
