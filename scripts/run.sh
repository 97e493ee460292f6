#!/usr/bin/env bash
# Installs what is missing, builds Nerlo and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" normal -DNERLO_BUILD_TESTS=OFF -DNERLO_BUILD_BENCH=OFF
exec "$here/build/normal/bin/nerlo" "$@"
