#!/usr/bin/env bash
# A library row dragged onto the header's Librarian button, as a user does it (run under
# with_simulator.sh): on the library page (its button lit), the row held over the Librarian button
# opens the librarian page; once the row is let go away from any slot, the header lights the
# Librarian button, not the Library button.
# Usage: librarian_row_onto_button.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# The header's Library button covers (604..684, 7..33), the Librarian button (690..780, 7..33):
# lit E8A33D, off 2D323B, probed at their upper left, away from their labels (while the row is
# held, its picture lies over the header). The library's first row is centred at (300, 387), its
# separator (393E44) at (500, 397). The memory grid's last slot of column 1 shows at (148, 717)
# once the librarian page is open (an empty slot, 2D323B); the library page's background (262A31)
# lies there before. (300, 880) is the memory panel's empty foot, where a drop lands on no slot.
library_lit=(expect-pixel 611,12=E8A33D expect-pixel 697,12=2D323B)
librarian_lit=(expect-pixel 611,12=2D323B expect-pixel 697,12=E8A33D)
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" \
  click 644,20 expect-pixel 500,397=393E44 expect-pixel 148,717=262A31 "${library_lit[@]}" \
  pointer-down 300,387 pointer-move 320,380 pointer-move 500,200 pointer-move 700,40 pointer-move 735,20 \
  expect-pixel 148,717=2D323B editor held.png \
  pointer-move 500,400 pointer-move 300,880 pointer-up 300,880 "${librarian_lit[@]}" editor dropped.png \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
echo "librarian_row_onto_button: the row held over the Librarian button opened its page with that button lit"
