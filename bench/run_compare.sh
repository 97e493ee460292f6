#!/usr/bin/env bash
# nerlo-cli beside ripgrep and GNU grep (and ls) on generated note trees of
# 10,000, 20,000 and 100,000 notes of about 2 KiB (1,000 folders in three
# levels), every case in one interleaved run: each side must list the same
# notes; medians, peak memory and the ratios are printed, then the growth of
# each case from the smallest to the largest tree. With the GUI built (the
# release preset), Find across the tree runs through the program's frame
# offscreen (bench/find_gui) beside rg and grep as well, and the expand of a
# folder of the largest size (bench/bignote_gui) is timed.
#   bench/run_compare.sh                  builds build-bench (Release) first
#   RUNS=21 bench/run_compare.sh          runs per side (default 11)
#   SIZES="20000 100000" bench/run_compare.sh
#   WORK=/path bench/run_compare.sh       keep the trees there between runs
# Installs what it needs (scripts/install-deps.sh: ripgrep, grep, openssl).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${RUNS:-11}
sizes=${SIZES:-10000 20000 100000}
"$root/scripts/install-deps.sh"

build=${BUILD:-$root/build-bench}
if [[ -f $root/CMakePresets.json ]] && grep -q '"release"' "$root/CMakePresets.json"; then
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release -j "${JOBS:-4}" --target nerlo-cli find_gui bignote_gui >/dev/null)
  build=$(cd "$root" && cmake --preset release -N 2>/dev/null | sed -n 's/.*binaryDir.*"\(.*\)".*/\1/p')
  build=${build:-$root/build/release}
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERLO_BUILD_UI=OFF \
    -DNERLO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "${JOBS:-6}" --target nerlo-cli >/dev/null
fi
cli=$build/bin/nerlo-cli
[[ -x $cli ]] || { echo "missing $cli" >&2; exit 1; }
# The GUI benches, when the GUI was built.
find_gui=$build/bin/find_gui
bignote_gui=$build/bin/bignote_gui

if [[ -n ${WORK:-} ]]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
export NERLO_REGISTRY=$work/bench.reg NERLO_CODEPAGE=65001
# The tool runs from a folder of its own, which holds the definition file
# ("vfolder.xml" beside the program): a virtual folder with a grep stage and
# a sort, as the tree would run it.
mkdir -p "$work/bin"
cp "$cli" "$work/bin/nerlo-cli"
cli=$work/bin/nerlo-cli
python3 - "$work/bin/vfolder.xml" <<'PY'
import sys
text = ('<?xml version="1.0" encoding="UTF-16"?>\n<folders>\n'
        '<vfolder name="Bench"><sort func="filename_asc"><grep pattern="zeppelin">'
        '<src folder=""/></grep></sort></vfolder>\n</folders>\n')
open(sys.argv[1], "wb").write(text.encode("utf-16"))
PY
compare=("$here/compare_tools.py" --runs "$runs")
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo "rg: $(rg --version | head -1); grep: $(grep --version | head -1)"
results=$work/results.tsv
: >"$results"

for n in $sizes; do
  tree=$work/tree-$n
  if [[ ! -d $tree/L1-9/L2-9/L3-9 ]]; then
    python3 "$here/make_tree.py" "$tree" --notes-per-folder $((n / 1000)) >/dev/null
  fi
  strip=(--strip "nerlo://default/" --strip "$tree/")
  echo "=== $n notes"
  "${compare[@]}" --label "grep rare word $n" "${strip[@]}" -- \
    nerlo "$cli" --root "$tree" grep zeppelin --- \
    rg rg -l zeppelin "$tree" --- \
    grep env LC_ALL=C grep -rlE zeppelin "$tree" | tee -a "$results.log"
  "${compare[@]}" --label "grep -i $n" "${strip[@]}" -- \
    nerlo "$cli" --root "$tree" grep -i ZEPPELIN --- \
    rg rg -il ZEPPELIN "$tree" --- \
    grep env LC_ALL=C grep -rliE ZEPPELIN "$tree" | tee -a "$results.log"
  "${compare[@]}" --label "grep every note matches $n" "${strip[@]}" -- \
    nerlo "$cli" --root "$tree" grep Note --- \
    grep env LC_ALL=C grep -rlE Note "$tree" --- \
    rg rg -l Note "$tree" | tee -a "$results.log"
  "${compare[@]}" --label "virtual folder grep+sort $n" "${strip[@]}" -- \
    nerlo "$cli" --root "$tree" vfolder Bench --- \
    grep-sort sh -c "LC_ALL=C grep -rliE zeppelin '$tree' | sort" | tee -a "$results.log"
  if [[ -x $find_gui ]]; then
    # Find through the frame until "String not found", and of the one note
    # whose first line names the last number (the last note in walk order).
    QT_QPA_PLATFORM=offscreen "$find_gui" "$tree" --runs "$runs" --notes "$n" \
      --hit "Note $(printf %05d $((n - 1))) " | grep -v '^  run' | tee -a "$results.log"
  fi
  flat=$work/flat-$n
  if [[ ! -d $flat/Big ]]; then
    mkdir -p "$flat/Big"
    python3 - "$flat/Big" "$n" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    with open(os.path.join(folder, "Note %06d.txt" % i), "wb") as out:
        out.write(b"Note %06d\r\nbody\r\n" % i)
PY
  fi
  # The listing's third column is the location: only its name is compared,
  # outside the timed command (a cut | sed pipeline cost as much as the
  # listing itself).
  "${compare[@]}" --label "list one folder $n" --last-field --strip "nerlo://default/Big/" -- \
    nerlo "$cli" --root "$flat" list Big --- \
    ls ls "$flat/Big" | tee -a "$results.log"
done
if [[ -x $bignote_gui ]]; then
  largest=$(printf '%s\n' $sizes | sort -n | tail -1)
  echo "=== expand a folder of $largest notes in the tree (frame offscreen)"
  QT_QPA_PLATFORM=offscreen "$bignote_gui" --case expand --notes "$largest" --mb 1 --runs "$runs" |
    grep -E '^(expand|median)' | tee -a "$results.log"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Growth of our time from the smallest to the largest tree, per case.
python3 - "$results.log" <<'PY'
import re, sys
rows = {}
for line in open(sys.argv[1]):
    if not line.startswith("RESULT"):
        continue
    _, label, ms, *ratios = line.rstrip("\n").split("\t")
    case, n = label.rsplit(" ", 1)
    rows.setdefault(case, {})[int(n)] = (float(ms), ratios)
print("case | notes | nerlo ms | ratios (nerlo / tool)")
for case, by in rows.items():
    for n in sorted(by):
        print("%s | %d | %.1f | %s" % (case, n, by[n][0], " ".join(by[n][1])))
    small, big = min(by), max(by)
    if big > small:
        print("%s: x%.1f time for x%.0f notes" % (case, by[big][0] / by[small][0], big / small))
PY
