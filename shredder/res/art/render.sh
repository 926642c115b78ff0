#!/bin/sh
# Renders the drawing into the icon one folder up. Needs the Debian packages librsvg2-bin and icoutils.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -r "$work"' EXIT

for size in 16 24 32 48 256; do
    rsvg-convert -w $size shredder.svg -o "$work/$size.png"
done
icotool --create -o ../shredder.ico "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" --raw "$work/256.png"
