#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UBSan
# into build-fuzz/ (or $ZORV_FUZZ_BUILD_DIR) and runs each for SECONDS seconds
# (default 60) on a copy of its seed corpus (fuzz/corpus/NAME/), at most
# $ZORV_FUZZ_JOBS targets at a time (default: half the cores). Fails when a
# target reports a finding (a crash, a sanitizer report, a leak, a time-out
# or running out of memory); the input that shows it is kept in
# build-fuzz/findings/NAME/. Prints the executions each target reached.
# ZORV_FUZZ_WITH_TESTS=1 builds the rest of that tree too: zorv, the sandbox
# and the unit and end-to-end tests, to run them under the same sanitizers.
#   scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
dir="${ZORV_FUZZ_BUILD_DIR:-build-fuzz}"
cores="$(nproc)"
parallel="${ZORV_FUZZ_JOBS:-$(( cores > 1 ? cores / 2 : 1 ))}"

if [ "${ZORV_FUZZ_WITH_TESTS:-0}" = 1 ]; then
  e2e=ON build_target=all
else
  e2e=OFF build_target=zorv-fuzz
fi

# -O1 with line tables: quick to build, fast enough to fuzz, readable stacks.
flags="-O1 -gline-tables-only -fsanitize=address,undefined,fuzzer-no-link"
flags="$flags -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
  -DZORV_BUILD_FUZZ=ON -DZORV_BUILD_E2E="$e2e" -DZORV_BUILD_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$dir" -j "${ZORV_JOBS:-$cores}" --target "$build_target"

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    name="$(basename "$source" _fuzz.cpp)"
    targets+=("$name")
  done
fi

run_target() {
  local name="$1" work="$dir/fuzz-run/$1" findings="$dir/findings/$1"
  rm -rf "$work" && mkdir -p "$work/corpus" "$findings"
  cp -r "fuzz/corpus/$name/." "$work/corpus/" 2>/dev/null || true
  local rc=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/fuzz/fuzz_$name" "$work/corpus" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    >"$work/log" 2>&1 || rc=$?
  local runs
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)"
  if [ "$rc" -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} executions in ${seconds}s, no finding"
  else
    echo "fuzz $name: FINDING after ${runs:-?} executions (exit $rc); input in $findings/"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error)" "$work/log" | head -5 || true
    tail -40 "$work/log" >&2
    return 1
  fi
}

failed=0
pids=()
names=()
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
  run_target "$name" &
  pids+=($!)
  names+=("$name")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=$((failed + 1))
done
if [ "$failed" -gt 0 ]; then
  echo "fuzzing: $failed of ${#targets[@]} targets reported a finding"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, no finding"
