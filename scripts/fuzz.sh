#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan) and runs them.
#
#   fuzz.sh SECONDS   runs every target for SECONDS, in parallel (up to nproc
#                     at a time), on a working copy of its seed corpus, and
#                     prints executions and coverage (cov/ft) per target
#   fuzz.sh --once    runs every target once over its seeds and saved
#                     regressions (CI: seconds, not minutes)
#
# The build is the "fuzz" preset's, in $NERLO_FUZZ_BUILD (default build/fuzz,
# the preset's folder); the targets are in its bin/. $NERLO_FUZZ_TARGETS
# names the targets to run when not all of them. Findings of a
# long run are kept in <build>/artifacts/<target>/; the exit code is non-zero
# when any target found something.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${NERLO_FUZZ_BUILD:-$here/build/fuzz}"
mode="${1:-}"
if [[ -z "$mode" ]]; then
  echo "usage: $0 SECONDS | --once" >&2
  exit 2
fi

(cd "$here" && cmake --preset fuzz -B "$build" >/dev/null)
cmake --build "$build" -j "${NERLO_BUILD_JOBS:-$(nproc)}" --target fuzz_all >/dev/null
bin="$build/bin"
read -r -a targets < <(tr ";" " " <"$build/fuzz_targets.txt"; echo)
# NERLO_FUZZ_TARGETS="fuzz_search fuzz_vfolder" picks some of them.
if [[ -n "${NERLO_FUZZ_TARGETS:-}" ]]; then read -r -a targets <<<"$NERLO_FUZZ_TARGETS"; fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [[ "$mode" == "--once" ]]; then
  failed=0
  for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    inputs=("$here/fuzz/corpus/$name")
    [[ -d "$here/fuzz/regressions/$name" ]] && inputs+=("$here/fuzz/regressions/$name")
    log="$build/$target.once.log"
    if "$bin/$target" -runs=0 "${inputs[@]}" >"$log" 2>&1; then
      echo "$target: $(find "${inputs[@]}" -type f | wc -l) inputs ok"
    else
      echo "$target: FAILED (see $log)"
      tail -n 30 "$log"
      failed=1
    fi
  done
  exit "$failed"
fi

seconds="$mode"
mkdir -p "$build/logs" "$build/work" "$build/artifacts"
run_one() {
  local target="$1" seconds="$2" here="$3" build="$4"
  local name="${target#fuzz_}"
  local work="$build/work/$name"
  mkdir -p "$work" "$build/artifacts/$name"
  cp -n "$here/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  [[ -d "$here/fuzz/regressions/$name" ]] && cp -n "$here/fuzz/regressions/$name"/* "$work"/
  "$build/bin/$target" "$work" -max_total_time="$seconds" -timeout=25 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" \
    >"$build/logs/$target.log" 2>&1 || true
}
export -f run_one
printf '%s\n' "${targets[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$here" "$build"

status=0
printf '%-18s %12s %8s %8s %8s %s\n' target executions cov ft corpus findings
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  log="$build/logs/$target.log"
  execs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -n1 || true)"
  last="$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n1 || true)"
  cov="$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corpus="$(find "$build/work/$name" -type f | wc -l)"
  findings="$(find "$build/artifacts/$name" -type f | wc -l)"
  printf '%-18s %12s %8s %8s %8s %s\n' "$target" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$findings"
  [[ "$findings" == 0 && -n "$execs" ]] || status=1
done
exit "$status"
