#!/usr/bin/env bash
# Builds the Debian packages of zorv into build-package/ (or $ZORV_PACKAGE_DIR):
# zorv_VERSION_ARCH.deb (the client, its manual page and the bash and zsh
# completions) and zorv-sandbox_VERSION_ARCH.deb (the local CLI server).
# A Release build of the two programs only; library dependencies are computed
# by dpkg-shlibdeps. Install with: sudo apt-get install ./build-package/zorv_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what building the packages needs: no test libraries or tools.
scripts/setup.sh package
dir="${ZORV_PACKAGE_DIR:-build-package}"
# The package needs only the targets built below: cpack's install step must
# not build everything else first. A build folder of its own configures no
# tests, so the package build needs no test library; an existing build (CI's
# Release build, whose tests later steps still run) keeps its configuration.
config=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  config+=(-DZORV_BUILD_BENCH=OFF -DZORV_BUILD_E2E=OFF -DZORV_BUILD_TESTS=OFF)
fi
cmake -S . -B "$dir" "${config[@]}" "$@" >/dev/null
cmake --build "$dir" -j "${ZORV_JOBS:-$(nproc)}" --target zorv zorv-sandbox zorv-manpage \
  zorv-runtime-libraries zorv-optional-libraries
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
ls "$dir"/*.deb
