#!/usr/bin/env bash
# Configures and builds one configuration: build.sh NAME [cmake options...]
# into build/NAME.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
name="$1"; shift
cmake -S "$here" -B "$here/build/$name" -G Ninja "$@" >/dev/null
cmake --build "$here/build/$name" -j "$(nproc)"
