#!/usr/bin/env bash
# The tree search and a virtual folder's grep stage over 20,000 generated
# notes of about 2 KiB (three folder levels, fixed seed), each beside
# GNU grep -rlE on the same tree with the same pattern. The bench checks
# that both find the same notes and prints median wall and CPU times and
# their ratios (ours / grep; at most 1.0 is the target).
#   bench/run_search.sh [build folder]     (default: build/release, the release preset's)
#   RUNS=21 bench/run_search.sh            (runs per side, default 15)
#   TREE=/path bench/run_search.sh         (keep the tree there between runs)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
bench=$build/bin/search_bench
runs=${RUNS:-15}
[[ -x $bench ]] || { echo "missing $bench (cmake --preset release && cmake --build --preset release --target search_bench)" >&2; exit 1; }
command -v grep >/dev/null || { echo "GNU grep is needed" >&2; exit 1; }

if [[ -n ${TREE:-} ]]; then
  tree=$TREE
else
  tree=$(mktemp -d)
  trap 'rm -rf "$tree"' EXIT
fi
if [[ ! -d $tree/L1-9/L2-9/L3-9 ]]; then
  python3 "$root/bench/make_tree.py" "$tree"
fi

echo "grep: $(grep --version | head -1)"
# UTF-8 is the page in force by default; grep gets the C locale (its fastest).
"$bench" "$tree" --runs "$runs"
