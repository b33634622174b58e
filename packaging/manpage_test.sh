#!/bin/sh
# The generated manual page renders without warnings and holds the program's
# help: its name, the options and every client command's page.
#   manpage_test.sh path/to/zorv.1.gz
set -eu
page="$1"
warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
[ -z "$warnings" ] || { echo "man warns: $warnings"; exit 1; }
text="$(MANPAGER=cat MANWIDTH=80 man -l "$page")"
for expected in "zorv - Ostrel ZORV command line interface" "SYNOPSIS" "--format" \
  "   zorv login" "   zorv set config" "--login.securestore BOOL" \
  "or the Secret Service on Linux."; do
  case "$text" in
    *"$expected"*) ;;
    *) echo "the manual page lacks: $expected"; exit 1 ;;
  esac
done
echo "manual page: ok"
