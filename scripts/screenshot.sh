#!/bin/bash
# Writes a PNG of the main window, drawn offscreen, over a small sample tree
# in a private folder and registry (the user's notes and settings are not
# touched).
#   scripts/screenshot.sh OUT.png [BUILD_DIR] [extra nerlo arguments...]
set -euo pipefail
out=${1:?usage: screenshot.sh OUT.png [BUILD_DIR] [nerlo arguments...]}
build=${2:-build/dev}
shift $(( $# >= 2 ? 2 : 1 ))
nerlo="$build/bin/nerlo"
[ -x "$nerlo" ] || { echo "no $nerlo: build the nerlo target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/Work/Ideas" "$root/Private"
printf 'Shopping list\r\nmilk\r\nbread\r\n' > "$root/Shopping list.txt"
printf 'Meeting notes\r\nagenda\r\n' > "$root/Work/Meeting notes.txt"
printf 'Next release\r\n' > "$root/Work/Ideas/Next release.txt"

# The registry file holds the root in the program's "\"-separated form.
inside=${root//\//\\\\}
cat > "$work/registry.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]
"TopDir"="$inside"
"PassTimeOut"=dword:00000005
REG

case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
NERLO_REGISTRY="$work/registry.reg" NERLO_INSTANCE_NAME="$work/instance" \
  QT_QPA_PLATFORM=offscreen QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu \
  "$nerlo" --screenshot "$out" "$@"
echo "$out"
