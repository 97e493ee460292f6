#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in three
# configurations (normal, the portrait-only layout and ASan+UBSan), the find
# tests once more under ThreadSanitizer, and each fuzz target once over its
# corpus. Exits non-zero at the first failure.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
run_config() {
  local name="$1"; shift
  echo "=== configuration: $name"
  "$here/scripts/build.sh" "$name" "$@"
  ctest --test-dir "$here/build/$name" --output-on-failure -j "$jobs" --timeout 600
}
run_config normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_config portrait -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPORTRAIT_ONLY_LAYOUT=ON -DNERLO_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_config asan -DCMAKE_BUILD_TYPE=Debug -DNERLO_SANITIZE=address -DNERLO_BUILD_BENCH=OFF
# The find commands run a search worker beside the GUI thread, and tree
# searches read notes on a pool of threads: their tests also run under
# ThreadSanitizer (only those, built alone).
echo "=== configuration: tsan (find tests)"
cmake -S "$here" -B "$here/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNERLO_SANITIZE=thread -DNERLO_BUILD_BENCH=OFF >/dev/null
cmake --build "$here/build/tsan" -j "$jobs" --target tst_finddialog tst_findcommands \
  test_search test_vfolder
# Qt is not built with ThreadSanitizer: what its own code does is not
# reported (ignore_noninstrumented_modules), and tsan.supp names the one
# hand-over of ours that goes through Qt's locks.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$here/tests/search/tsan.supp" \
  ctest --test-dir "$here/build/tsan" --output-on-failure -R '^(tst_find|Workers/Parallel)' \
  --timeout 600
# The fuzz targets (clang, ASan + UBSan), each once over its seeds and the
# inputs of earlier findings; scripts/fuzz.sh SECONDS runs them for longer.
echo "=== fuzz targets"
NERLO_FUZZ_BUILD="$here/build/fuzz" "$here/scripts/fuzz.sh" --once
echo "all configurations passed"
