#!/usr/bin/env bash
# Renders the program icon (resources/icons/nerlo.svg) as the PNG sizes the
# desktop uses (the icon themes of the install), into resources/icons/app/. Run it after
# changing the SVG and commit the PNGs (the build itself needs no renderer).
# Needs rsvg-convert (librsvg2-bin, installed by scripts/install-deps.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/resources/icons/app"
mkdir -p "$out"
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/resources/icons/nerlo.svg" -o "$out/nerlo-$size.png"
done
ls "$out"
