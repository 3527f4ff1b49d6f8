#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from its drawings (needs rsvg-convert, from
# librsvg2-bin). 16 x 16 has a drawing of its own, made pixel by pixel; the larger sizes come
# from the scalable one. Each size is unpacked beside its PNG into straight RGBA bytes, row after
# row (needs convert, from imagemagick), which the program reads as its window's icon without
# decoding anything while it starts; tst_window checks that they hold the PNG pictures' pixels.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
rsvg-convert -w 16 -h 16 sources/A_MAIN-16.svg -o A_MAIN/A_MAIN-16.png
for size in 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" A_MAIN/A_MAIN.svg -o "A_MAIN/A_MAIN-$size.png"
done
for size in 16 32 48 64 128 256; do
    convert "A_MAIN/A_MAIN-$size.png" -depth 8 "RGBA:A_MAIN/A_MAIN-$size.rgba"
done
