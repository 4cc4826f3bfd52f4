#!/usr/bin/env bash
# The README's pictures (docs/screenshots/, half-size copies of the end-to-end checks'
# screenshots that scripts/readme-screenshots.sh makes) show the editor as it is: the header's
# MIDI button beside Library and Librarian, its field (the cell colour, 2D323B, at (395, 6) and
# (396, 11) of the half-size picture, left of its label) with its label standing out.
# Usage: readme_screenshots.sh <screenshots folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
folder=$1
. "$(dirname "$0")/../lib/contrast.sh"
near_cell() { # RRGGBB: within 3 of 2D323B in every channel
  local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2}))
  [ $((r - 0x2D)) -le 3 ] && [ $((0x2D - r)) -le 3 ] && [ $((g - 0x32)) -le 3 ] && [ $((0x32 - g)) -le 3 ] \
    && [ $((b - 0x3B)) -le 3 ] && [ $((0x3B - b)) -le 3 ]
}
for name in panel library librarian; do
  picture="$folder/$name.png"
  [ -f "$picture" ] || fail "no $picture"
  for at in "395 6" "396 11"; do
    near_cell "$(pixel "$picture" $at)" || fail "$name.png shows no MIDI button (at ${at/ /,}: $(pixel "$picture" $at))"
  done
  readable "$picture" "the MIDI button's label" 394 4 32 12
done
echo "readme_screenshots: the three pictures show the MIDI button"
