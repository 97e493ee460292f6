#!/usr/bin/env bash
# Installs what building and running need (no test tools), builds the
# program in the release preset's folder (build/release) and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" --run
NERLO_TARGETS=nerlo "$here/scripts/build.sh" release -DNERLO_BUILD_TESTS=OFF -DNERLO_BUILD_BENCH=OFF
exec "$here/build/release/bin/nerlo" "$@"
