#!/bin/bash
# Writes a PNG of the main window, drawn offscreen: two panes side by side,
# a small sample tree with a note open in the editor. The tree, the settings
# and the registry are private to the run (the user's notes and settings are
# not touched).
#   scripts/screenshot.sh [OUT.png [BUILD_DIR [extra nerlo arguments...]]]
#   scripts/screenshot.sh --readme [BUILD_DIR]
# OUT.png defaults to docs/screenshot.png, BUILD_DIR to build/release, the
# folder scripts/run.sh builds (nerlo-cli beside nerlo adds an encrypted note).
# Extra arguments choose another picture: --screenshot-view options (the
# Options sheet), --screenshot-view filter=WORDS (the live filter with WORDS
# typed), --screenshot-palette dark. --readme writes the README's four
# pictures into docs/: screenshot.png, screenshot-dark.png,
# screenshot-options.png and screenshot-filter.png.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = --readme ]; then
  build=${2:-build/release}
  "$0" "$here/docs/screenshot.png" "$build"
  "$0" "$here/docs/screenshot-dark.png" "$build" --screenshot-palette dark
  "$0" "$here/docs/screenshot-options.png" "$build" --screenshot-view options
  "$0" "$here/docs/screenshot-filter.png" "$build" --screenshot-view "filter=milk"
  exit 0
fi
out=${1:-$here/docs/screenshot.png}
build=${2:-build/release}
shift $(( $# >= 2 ? 2 : $# ))
case "$build" in /*) ;; *) [ -d "$build" ] || build="$here/$build" ;; esac
nerlo="$build/bin/nerlo"
[ -x "$nerlo" ] || { echo "no $nerlo: run scripts/run.sh first, or give a build folder" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/Work/Ideas" "$root/Private" "$root/Recipes"
printf 'Shopping list\r\nmilk\r\nbread\r\napples\r\n' > "$root/Shopping list.txt"
printf 'Meeting notes\r\n\r\n2024-03-14 planning\r\n- budget for the second half\r\n- who writes the release notes\r\n- next meeting: Thursday\r\n' \
  > "$root/Work/Meeting notes.txt"
printf 'Next release\r\n' > "$root/Work/Ideas/Next release.txt"
printf 'Travel checklist\r\npassport\r\n' > "$root/Work/Travel checklist.txt"
printf 'Door codes\r\nback door 4711\r\n' > "$root/Work/Door codes.txt"
printf 'Pancakes\r\nflour, milk, eggs\r\n' > "$root/Recipes/Pancakes.txt"
printf 'Diary\r\n' > "$root/Private/Diary.txt"

# The registry file holds the root in the program's "\"-separated form.
inside=${root//\//\\\\}
cat > "$work/registry.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\marnwick\\Nerlo]
"TopDir"="$inside"
"PassTimeOut"=dword:00000005
"UseTwoPane"=dword:00000008
"DefaultNote"="nerlo://default/Work/Meeting notes.txt"
REG

# One encrypted note, when the command-line tool is built beside the program.
if [ -x "$build/bin/nerlo-cli" ]; then
  (umask 077; printf 'sample\n' > "$work/password")
  NERLO_REGISTRY="$work/registry.reg" "$build/bin/nerlo-cli" --root "$root" \
    --password-file "$work/password" encrypt "Work/Door codes.txt" >/dev/null
fi

case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
mkdir -p "$(dirname "$out")"
NERLO_REGISTRY="$work/registry.reg" NERLO_INSTANCE_NAME="$work/instance" \
  QT_QPA_PLATFORM=offscreen QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu \
  "$nerlo" -qwindowgeometry 760x440 --screenshot "$out" "$@"
echo "$out"
