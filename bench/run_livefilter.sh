#!/usr/bin/env bash
# The live filter over 20,000 generated notes of about 2 KiB (the search
# benchmarks' tree): for each key of a typed text, the time from the run's
# start to its matches, the time an overtaken run takes to stop after the
# next key cancels it, and the tree's update with the matches.
#   bench/run_livefilter.sh [build folder]    (default: build/release)
#   RUNS=9 TEXT="plan zeppelin" bench/run_livefilter.sh
#   TREE=/path bench/run_livefilter.sh        (keep the tree there between runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
bench=$build/bin/livefilter_bench
[[ -x $bench ]] || { echo "missing $bench (cmake --preset release && cmake --build --preset release --target livefilter_bench)" >&2; exit 1; }
if [[ -n ${TREE:-} ]]; then
  tree=$TREE
else
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' EXIT
fi
[[ -d $tree/L1-9/L2-9/L3-9 ]] || python3 "$root/bench/make_tree.py" "$tree" >/dev/null
"$bench" "$tree" --runs "${RUNS:-5}" --text "${TEXT:-budget zeppelin}"
