#!/bin/sh
# Renders the drawings of this folder into the icon and bitmaps one folder up.
# Needs the Debian packages librsvg2-bin, icoutils and imagemagick.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -r "$work"' EXIT

rsvg-convert -w 16 KorvaneSmall.svg -o "$work/16.png"
for size in 24 32 48 128 256; do
    rsvg-convert -w $size Korvane.svg -o "$work/$size.png"
done
icotool --create -o ../Korvane.ico "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" --raw "$work/256.png"

convert "$work/128.png" -define bmp3:alpha=true BMP3:../Logo.bmp
rsvg-convert -w 16 -b white Busy.svg | convert - -type TrueColor BMP3:../Busy.bmp

# Magenta is all or nothing, so soft edges are blended with the grey of a tab beforehand.
for tab in SearchTab DriveMapTab; do
    rsvg-convert -w 16 $tab.svg -o "$work/tab.png"
    convert "$work/tab.png" -background '#f4f4f4' -flatten \( "$work/tab.png" -alpha extract -threshold 15% \) \
        -alpha off -compose CopyOpacity -composite -compose Over -background magenta -flatten \
        -type TrueColor BMP3:../$tab.bmp
done
