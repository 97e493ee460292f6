#!/usr/bin/env bash
# Builds the Debian package: a Release build in build/package (no tests, no
# benchmarks), then cpack's DEB generator. Prints the path of the .deb.
#   scripts/package.sh [cmake options...]
# Needs dpkg-dev (dpkg-shlibdeps finds the package's dependencies), which
# scripts/install-deps.sh installs.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/package"
rm -rf "$build/package"
"$here/scripts/build.sh" package -DCMAKE_BUILD_TYPE=Release -DNERLO_BUILD_TESTS=OFF \
  -DNERLO_BUILD_BENCH=OFF "$@" >&2
(cd "$build" && cpack --config CPackConfig.cmake >&2)
ls "$build"/package/nerlo_*.deb
