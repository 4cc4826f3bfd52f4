#!/bin/bash
# The librarian page in front of the panel keeps the panel out of the user's keys and sight, end to
# end in the test host: with the page open, Tab five times, Return and the arrow keys change no
# control of the panel behind it (no host edit, the saved preset unmodified), and the panel's
# readout line shows nothing over the page, neither after the keys nor while the pointer rests on
# the header's undo button, whose tooltip it shows over the panel.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/librarian-hidden-panel"
here=$(cd "$(dirname "$0")" && pwd)
area="python3 $here/../lib/png_area.py"

# Window pixels at 100 %: the first-start question's left border (E8A33D) at (392,460), its "No"
# at (636,502); the header's Librarian (735,20) and undo (480,20); the memory's "List" button
# (QNX_CELL 2D323B, where the panel shows its mixer section 262A31) at (514,56) once the page is
# open; VCO 1 Coarse's centre (45,98); the readout line at (16,818), 252 x 18, which the page covers.
readout=16,818,252,18
"$host" "$bundle" editor open.png pointer-move 600,700 click-if-pixel 392,460=E8A33D/262A31 636,502 \
  save before.bin count-edits \
  click 735,20 expect-pixel 514,56=2D323B \
  key tab key tab key tab key tab key tab key return key up key right key down sync editor keys.png \
  save after.bin expect-edits 0 0 0 \
  > keys.out 2>&1 || { cat keys.out >&2; fail "the keys on the librarian page reached the panel"; }
[ "$(python3 "$here/../lib/readback.py" modified before.bin)" = 0 ] || fail "the preset is modified before the keys"
[ "$(python3 "$here/../lib/readback.py" modified after.bin)" = 0 ] || fail "the keys on the librarian page modified the preset"
[ "$($area keys.png "$readout bright 150")" -eq 0 ] || fail "the readout shows text over the librarian page after the keys"

# The question was answered in the first run: it does not come back. An edit gives the undo
# button a step, whose tooltip the readout shows while the pointer rests on the button; over the
# page it must not show. Once the library button opened and closed its page (the panel in front
# again), the same hover shows the tooltip in the readout.
"$host" "$bundle" editor open.png pointer-move 600,700 click 45,98 key up expect-between VCO_1_Coarse=0.505:0.515 \
  click 735,20 expect-pixel 514,56=2D323B pointer-move 480,20 editor hover.png \
  click 644,20 click 644,20 expect-pixel 514,56=262A31 pointer-move 600,700 mark-screen pointer-move 480,20 \
  expect-changed $readout editor panel-hover.png \
  > hover.out 2>&1 || { cat hover.out >&2; fail "the undo button's tooltip did not show"; }
[ "$($area hover.png "$readout bright 150")" -eq 0 ] || fail "the readout shows the undo button's tooltip over the librarian page"
[ "$($area panel-hover.png "$readout bright 150")" -ge 60 ] || fail "the readout shows no tooltip over the panel"
echo "librarian_hidden_panel: the page keeps the keys and the readout of the panel behind it"
