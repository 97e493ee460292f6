#!/usr/bin/env bash
# Configures and builds one configuration:
#   build.sh PRESET [cmake options...]   a preset of CMakePresets.json (dev,
#                                        release, asan, tsan, portrait, fuzz),
#                                        built in build/PRESET
#   build.sh NAME [cmake options...]     any other name: build/NAME, configured
#                                        with the options given only
# $NERLO_BUILD_JOBS caps the parallel jobs (default: one per core);
# $NERLO_TARGETS names the targets to build when not all of them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [[ $# -lt 1 ]]; then
  echo "usage: $0 PRESET|NAME [cmake options...]" >&2
  exit 2
fi
name="$1"; shift
if (cd "$here" && cmake --list-presets=configure 2>/dev/null) | grep -qF "\"$name\""; then
  (cd "$here" && cmake --preset "$name" "$@" >/dev/null)
else
  cmake -S "$here" -B "$here/build/$name" -G Ninja "$@" >/dev/null
fi
targets=()
for t in ${NERLO_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$here/build/$name" -j "${NERLO_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
