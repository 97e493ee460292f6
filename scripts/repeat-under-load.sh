#!/usr/bin/env bash
# Runs every test of one built configuration again and again while every core
# is kept busy, to find tests that pass only when the machine is idle.
#
#   scripts/repeat-under-load.sh BUILD [REPEATS [ctest options...]]
#
# BUILD is a build folder or the name of a preset (build/NAME). REPEATS
# (default 30) is handed to `ctest --repeat until-fail:REPEATS`; ctest runs
# with -j$(nproc) beside one busy loop per core ($NERLO_LOAD_JOBS loops when
# set, 0 for none). The loops end with the script, however it ends. The last
# line gives the figures: test programs, runs, failures.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [[ $# -lt 1 ]]; then
  echo "usage: $0 BUILD [REPEATS [ctest options...]]" >&2
  exit 2
fi
build="$1"
shift
repeats="${1:-30}"
[[ $# -gt 0 ]] && shift
[[ -d "$build" ]] || build="$here/build/$build"
[[ -f "$build/CTestTestfile.cmake" ]] || { echo "no tests in $build: build it first" >&2; exit 1; }
jobs="$(nproc)"
loads="${NERLO_LOAD_JOBS:-$jobs}"

busy=()
stop_load() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < loads; i++)); do
  (while :; do :; done) &
  busy+=("$!")
done

export QT_QPA_PLATFORM=offscreen
log="$build/repeat-under-load.log"
echo "repeating every test of $build up to $repeats times, -j$jobs, beside $loads busy loops"
start=$SECONDS
status=0
ctest --test-dir "$build" --repeat "until-fail:$repeats" -j "$jobs" --timeout 900 \
  --output-on-failure "$@" >"$log" 2>&1 || status=$?
elapsed=$((SECONDS - start))
stop_load

# ctest counts a test once however often it ran; one that failed stopped
# repeating at its failure, so the runs below count the passes before it.
programs="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#' "$log" || true)"
failed="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#.*(\*\*\*|Not Run)' "$log" || true)"
grep -E 'tests passed|tests failed' "$log" || true
if [[ "$failed" != 0 ]]; then
  grep -E '^ *[0-9]+/[0-9]+ Test +#.*(\*\*\*|Not Run)' "$log" || true
  echo "(full output in $log)"
fi
runs=$(((programs - failed) * repeats))
echo "repeat under load: $programs tests, $runs passing runs, $failed failed, ${elapsed}s ($build)"
exit "$status"
