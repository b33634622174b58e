# Sourced by every bench/*/run.sh after it has set `here` to its own folder:
# sets `root` (the source tree) and `build` (BUILD_DIR, default build/ in the
# source tree) and defines `build_targets TARGET...`, which configures that
# build folder if needed and builds the targets the benchmark runs.
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}

build_targets() {
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target "$@" >/dev/null
}
