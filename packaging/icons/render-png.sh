#!/usr/bin/env bash
# Renders the PNG sizes of the icon from hicolor/scalable/apps/tarvik.svg (needs rsvg-convert,
# Debian package librsvg2-bin). The PNGs are kept in the repository; run this after changing
# the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" hicolor/scalable/apps/tarvik.svg -o "hicolor/${size}x${size}/apps/tarvik.png"
done
