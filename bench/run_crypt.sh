#!/usr/bin/env bash
# Our load-and-decrypt of a 4 MiB container beside openssl's Blowfish-CBC
# decryption of the very same ciphertext bytes (key MD5 of the password,
# IV "KETRAMUN", no padding). Prints the medians and their ratio.
#   bench/run_crypt.sh [build folder]      (default: build/release, the release preset's)
#   RUNS=25 bench/run_crypt.sh             (runs per side, default 15)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
bench=$build/bin/crypt_bench
runs=${RUNS:-15}
size=$((4 * 1024 * 1024))
[[ -x $bench ]] || { echo "missing $bench (cmake --preset release && cmake --build --preset release --target crypt_bench)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NERLO_BENCH_PASSWORD="benchmark password"

"$bench" make "$work/note.chi" "$size"
cipherLen=$(((24 + size + 7) / 8 * 8))
tail -c +9 "$work/note.chi" | head -c "$cipherLen" >"$work/cipher.bin"
key=$(printf %s "$NERLO_BENCH_PASSWORD" | md5sum | cut -c1-32)
iv=$(printf %s KETRAMUN | od -An -tx1 | tr -d ' \n')
ossl=(openssl enc -d -bf-cbc -provider legacy -provider default -K "$key" -iv "$iv" -nopad)

# The same bytes must decrypt to the same record on both sides: openssl's
# output holds the digest of the plaintext that follows it.
"${ossl[@]}" -in "$work/cipher.bin" -out "$work/record.bin"
python3 - "$work/record.bin" "$size" <<'PY'
import hashlib, sys
rec = open(sys.argv[1], "rb").read(); n = int(sys.argv[2])
if hashlib.md5(rec[24:24 + n]).digest() != rec[8:24]:
    sys.exit("openssl's decryption does not match the container")
PY

nowNs() { date +%s%N; }
timeOpenssl() {  # input file -> one line of milliseconds per run
  local input=$1 i t0 t1
  for ((i = 0; i < runs; i++)); do
    t0=$(nowNs)
    "${ossl[@]}" -in "$input" -out /dev/null
    t1=$(nowNs)
    echo "scale=3; ($t1 - $t0) / 1000000" | bc
  done
}
median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

head -c 8 "$work/cipher.bin" >"$work/block.bin"
osslFull=$(timeOpenssl "$work/cipher.bin" | median)
osslStart=$(timeOpenssl "$work/block.bin" | median)

ours=$(NERLO_BENCH_FILE="$work/note.chi" "$bench" --benchmark_filter='^BM_LoadGivenFile$' \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json 2>/dev/null |
  python3 -c 'import json,sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median": print("%.3f" % b["real_time"])')

python3 - "$ours" "$osslFull" "$osslStart" <<'PY'
import sys
ours, full, start = map(float, sys.argv[1:])
net = full - start
print("4 MiB container, median of runs, milliseconds")
print("  ours: LoadAndDecrypt (read, decrypt, digest check, copy)  %8.2f" % ours)
print("  openssl enc -d -bf-cbc, whole process                       %8.2f" % full)
print("  openssl process start-up (one block)                        %8.2f" % start)
print("  openssl decryption alone (difference)                       %8.2f" % net)
print("  ratio ours / openssl whole process                          %8.2f" % (ours / full))
print("  ratio ours / openssl decryption alone                       %8.2f" % (ours / net if net > 0 else float("inf")))
target = 0.6
print("  target ratio (decryption alone) <= %.1f: %s" % (target, "met" if net > 0 and ours / net <= target else "NOT met"))
PY
