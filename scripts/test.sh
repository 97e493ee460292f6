#!/usr/bin/env bash
# Installs what is missing, checks the include layers
# (scripts/check-layers.py), then builds and runs every test in three
# configurations (the presets ci, portrait and asan: optimised, the
# portrait-only layout and ASan+UBSan), the find tests once more under
# ThreadSanitizer (preset tsan), and each fuzz target once over its corpus
# (preset fuzz). Every build makes warnings errors (NERLO_WERROR), as CI
# does. Exits non-zero at the first failure.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/install-deps.sh"
# A core folder that includes a folder above it (or the GUI, or Qt) fails
# here, before anything is built.
echo "=== include layers"
python3 "$here/scripts/check-layers.py"
export QT_QPA_PLATFORM=offscreen
jobs="${NERLO_BUILD_JOBS:-$(nproc)}"
export NERLO_BUILD_JOBS="$jobs"
run_config() {
  local name="$1"
  echo "=== configuration: $name"
  "$here/scripts/build.sh" "$name" -DNERLO_WERROR=ON
  ctest --preset "$name" -j "$jobs" --timeout 600
}
run_config ci
# The Debian package: built in Release, unpacked and run, checked by lintian.
echo "=== Debian package"
deb="$("$here/scripts/package.sh")"
"$here/tests/package/check_package.sh" "$deb" "$here"
run_config portrait
run_config asan
# The find commands run a search worker beside the GUI thread, and tree
# searches read notes on a pool of threads: their tests also run under
# ThreadSanitizer (only those, built alone). Qt is not built
# with ThreadSanitizer: what its own code does is not reported
# (ignore_noninstrumented_modules), and tests/search/tsan.supp names the one
# hand-over of ours that goes through Qt's locks (see the tsan test preset).
echo "=== configuration: tsan (find tests)"
NERLO_TARGETS="tst_finddialog tst_findcommands test_search test_vfolder" "$here/scripts/build.sh" tsan -DNERLO_WERROR=ON
ctest --preset tsan --timeout 600
# The fuzz targets (clang, ASan + UBSan), each once over its seeds and the
# inputs of earlier findings; scripts/fuzz.sh SECONDS runs them for longer.
echo "=== fuzz targets"
"$here/scripts/fuzz.sh" --once
echo "all configurations passed"
