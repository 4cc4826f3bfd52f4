#!/usr/bin/env bash
# The editor's librarian page beside the simulated synthesizer, end to end (run under
# with_simulator.sh): the header's Librarian button reads the memory and shows bank 1 in the
# memory grid; a program loaded on the synthesizer becomes the grid's current slot.
# Usage: librarian_page.sh <test host> <bundle> <work folder>
set -euo pipefail
host=$1
bundle=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "librarian_page: $*" >&2; exit 1; }
# Window pixels: the header's Librarian button at (735, 20). Memory pin (row, column) covers
# x = 104 + 58 column, y = 120 + 51 row, 50 x 42; its colour is probed near its lower right corner,
# away from the name: an empty slot in the init colour (2D323B), the current one in 3D8BE8.
pin() { echo "$((104 + 58 * $2 + 44)),$((120 + 51 * $1 + 36))"; }
# shellcheck disable=SC2046
"$host" "$bundle" wait 3000 \
  editor before.png click 735,20 wait 3000 editor librarian.png \
  expect-pixel $(pin 0 5)=2D323B expect-pixel $(pin 11 7)=2D323B \
  sim "load 0 5" wait 2000 editor librarian-loaded.png expect-pixel $(pin 0 5)=3D8BE8 \
  sim "load 0 9" wait 2000 expect-pixel $(pin 1 1)=3D8BE8 expect-pixel $(pin 0 5)=2D323B \
  close-editor
[ -s librarian.png ] || fail "no screenshot of the librarian page"
echo "librarian_page: the memory grid shows bank 1 and follows the synthesizer's program changes"
