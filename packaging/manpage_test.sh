#!/bin/sh
# The generated manual page renders without warnings, is read by lexgrog
# (what mandb and apropos index), has the sections of a manual page and holds
# the program's help: its name, every option, every client command with its
# parameters, and every environment variable of the README.
#   manpage_test.sh path/to/zorv.1.gz [path/to/README.md]
set -eu
page="$1"
readme="${2:-}"
warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
[ -z "$warnings" ] || { echo "man warns: $warnings"; exit 1; }
whatis="$(lexgrog "$page")" || { echo "lexgrog cannot read the page: $whatis"; exit 1; }
case "$whatis" in
  *'"zorv - Ostrel ZORV command line interface"'*) ;;
  *) echo "lexgrog reads: $whatis"; exit 1 ;;
esac
text="$(MANPAGER=cat MANWIDTH=80 man -l "$page")"
check() {
  case "$text" in
    *"$1"*) ;;
    *) echo "the manual page lacks: $1"; exit 1 ;;
  esac
}
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "CLIENT COMMANDS" ENVIRONMENT FILES \
  "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  printf '%s\n' "$text" | grep -qx "$section" || { echo "the manual page lacks the section $section"; exit 1; }
done
for expected in "zorv - Ostrel ZORV command line interface" "--format FORMAT" "--jq EXPR" \
  "--config FILE" "zorv login" "zorv set config" "--login.securestore BOOL" \
  "Secret Service on Linux." "--password-stdin" "config.json.lock" "cachedirhealthcheck" \
  "128+N" "zorv --jq '.value[].guid' list accounts/subaccount" \
  "printf '%s\n' \"\$PW\" | zorv login"; do
  check "$expected"
done
# The description is prose, not a help screen.
case "$text" in
  *"General actions:"*|*"-----------+"*) echo "the description is a help screen"; exit 1 ;;
esac
if [ -n "$readme" ]; then
  variables="$(sed -n '/^## Environment variables/,/^## /p' "$readme" | grep '^| `' |
    sed 's/^| \([^|]*\)|.*$/\1/' | tr -d '`,' )"
  [ -n "$variables" ] || { echo "no variables found in $readme"; exit 1; }
  for variable in $variables SSL_CERT_FILE SSL_CERT_DIR CURL_CA_BUNDLE HTTPS_PROXY NO_PROXY \
    NO_COLOR CLICOLOR_FORCE; do
    check "$variable"
  done
fi
echo "manual page: ok"
