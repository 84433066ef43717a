#!/usr/bin/env bash
# Draws the program's icon at the icon theme's usual sizes from its scalable source
# (tavrelopad.svg); run after changing the drawing and commit the pictures.
set -euo pipefail
cd "$(dirname "$0")"
for s in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$s" -h "$s" tavrelopad.svg -o "tavrelopad-$s.png"
done
