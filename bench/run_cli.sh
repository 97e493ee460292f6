#!/usr/bin/env bash
# nerlo-cli beside the standard tools, in one run:
#   1. grep over the 20,000-note tree        against  grep -rlE
#   2. cat of a 4 MiB encrypted note          against  openssl enc -d -bf-cbc (legacy provider)
#   3. list of a folder of 10,000 notes       against  ls
# Each prints both medians and their ratio (nerlo-cli / standard tool).
#   bench/run_cli.sh [build folder]      (default: build/release, the release preset's)
#   RUNS=25 bench/run_cli.sh             (runs per side, default 15)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build/release}
cli=$build/bin/nerlo-cli
runs=${RUNS:-15}
[[ -x $cli ]] || { echo "missing $cli (cmake --preset release && cmake --build --preset release --target nerlo-cli)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A registry of its own, so the user's settings (and fingerprint) play no part.
export NERLO_REGISTRY=$work/bench.reg
export NERLO_CODEPAGE=65001
compare=("$here/cli_compare.py" --runs "$runs")

# 1. grep ----------------------------------------------------------------
python3 "$here/make_tree.py" "$work/tree" >/dev/null
pattern='zeppelin'
ours=$("$cli" --root "$work/tree" grep "$pattern" | sed 's|^nerlo://default/||' | sort)
theirs=$(cd "$work/tree" && grep -rlE "$pattern" . | sed 's|^\./||' | sort)
[[ "$ours" == "$theirs" ]] || { echo "grep results differ from GNU grep" >&2; exit 1; }
echo "grep '$pattern': $(printf '%s\n' "$ours" | grep -c .) of 20000 notes match on both sides"
"${compare[@]}" --label "grep over 20,000 notes" \
  --names "nerlo-cli grep" "grep -rlE" -- \
  "$cli" --root "$work/tree" grep "$pattern" --vs grep -rlE "$pattern" "$work/tree"
echo

# 2. cat of a 4 MiB encrypted note -----------------------------------------
size=$((4 * 1024 * 1024))
mkdir -p "$work/crypt"
python3 - "$work/crypt/Big note.txt" "$size" <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
words = "alpha beta gamma delta note plan budget garden coffee train".split()
out = bytearray(b"Big note\r\n")
while len(out) < size:
    out += (" ".join(rng.choice(words) for _ in range(12)) + "\r\n").encode()
open(path, "wb").write(bytes(out[:size - 2]) + b"\r\n")
PY
printf '%s\n' "benchmark password" >"$work/password"
chmod 600 "$work/password"
"$cli" --root "$work/crypt" --password-file "$work/password" encrypt "Big note.txt" >/dev/null
note="$work/crypt/Big note.chi"
cipherLen=$(((24 + size + 7) / 8 * 8))
tail -c +9 "$note" | head -c "$cipherLen" >"$work/cipher.bin"
key=$(printf %s "benchmark password" | md5sum | cut -c1-32)
iv=$(printf %s KETRAMUN | od -An -tx1 | tr -d ' \n')
ossl=(openssl enc -d -bf-cbc -provider legacy -provider default -K "$key" -iv "$iv" -nopad)
# Both sides must give the same text: openssl's record holds the digest of
# the plaintext, and our output is that plaintext with LF line breaks.
"${ossl[@]}" -in "$work/cipher.bin" -out "$work/record.bin"
"$cli" --root "$work/crypt" --password-file "$work/password" cat "Big note.chi" >"$work/cat.out"
python3 - "$work/record.bin" "$size" "$work/cat.out" <<'PY'
import hashlib, sys
rec = open(sys.argv[1], "rb").read(); n = int(sys.argv[2])
plain = rec[24:24 + n]
if hashlib.md5(plain).digest() != rec[8:24]:
    sys.exit("openssl's decryption does not match the container")
if open(sys.argv[3], "rb").read() != plain.replace(b"\r\n", b"\n"):
    sys.exit("nerlo-cli cat does not give the note's text")
PY
"${compare[@]}" --label "cat of a 4 MiB encrypted note" \
  --names "nerlo-cli cat" "openssl enc -d -bf-cbc" -- \
  "$cli" --root "$work/crypt" --password-file "$work/password" cat "Big note.chi" \
  --vs "${ossl[@]}" -in "$work/cipher.bin" -out /dev/null
echo

# 3. list of a folder of 10,000 notes ------------------------------------------
mkdir -p "$work/list/Big"
python3 - "$work/list/Big" <<'PY'
import os, sys
folder = sys.argv[1]
for i in range(10000):
    with open(os.path.join(folder, "Note %05d.txt" % i), "wb") as out:
        out.write(b"Note %05d\r\nbody\r\n" % i)
PY
count=$("$cli" --root "$work/list" list Big | wc -l)
[[ $count -eq 10000 ]] || { echo "list gave $count entries" >&2; exit 1; }
"${compare[@]}" --label "list of a folder of 10,000 notes" \
  --names "nerlo-cli list" "ls" -- \
  "$cli" --root "$work/list" list Big --vs ls "$work/list/Big"
