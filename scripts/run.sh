#!/usr/bin/env bash
# Installs what building and running need (no test tools), builds the
# programs in the release preset's folder (build/release: nerlo, nerlo-cli
# and the files an install takes, so that `cmake --install build/release`
# and scripts/screenshot.sh work from it) and starts nerlo.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" --run
"$here/scripts/build.sh" release -DNERLO_BUILD_TESTS=OFF -DNERLO_BUILD_BENCH=OFF
exec "$here/build/release/bin/nerlo" "$@"
