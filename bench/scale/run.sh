#!/bin/sh
# Builds zorv and the sandbox and compares, at growing sizes of data a run
# does not need (catalogues of 100 to 20,000 commands, hierarchies of 5,000
# and 50,000 subaccounts), zorv with the same requests made by curl (or with
# `cat` of the cache file), interleaved in one run; prints per case the
# ratio and the peak memory against the goal. The generated catalogues and
# seeds stay in the build folder for the next run.
#   BUILD_DIR    build folder (default: build in the source tree)
#   PAIRS        interleaved pairs per case (default: 11; half at the largest sizes)
#   CLIENT_CPUS  CPUs of zorv and the reference commands (default: 10,11)
#   SERVER_CPUS  CPUs of the sandbox (default: 12,13)
#   SCALE_CASES  which of catalogue,hierarchy,table to run (default: all);
#                tab runs only the list and TAB rows of the catalogue sizes;
#                login runs only the first-login rows of the catalogue sizes
#   CATALOGUE_SIZES  catalogue sizes to run, comma-separated (default: all)
#   ZORV_BASELINE  a second zorv binary whose first login (and TAB) is measured in the
#                same run against the same curl (a build before a change)
#   ZORV_BENCH_LARGE  1 to add the table of 1,000,000 rows
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../common/build.sh"
build_targets zorv zorv-sandbox
SANDBOX_CATALOGUE="$root/sandbox/seed/catalogue.json" /usr/bin/python3 "$here/scale.py" \
  "$build/src/zorv" "$build/sandbox/zorv-sandbox" \
  "$root/bench/catalogue_decode/generate_catalogue.py" "$root/bench/target/generate_seed.py" \
  "$build/bench/scale"
