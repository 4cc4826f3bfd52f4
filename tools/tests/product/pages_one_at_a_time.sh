#!/bin/bash
# The header's pages show one at a time, end to end in the test host: with the librarian page open,
# "MIDI" closes it and shows the MIDI page with learn on and the panel's controls in view (the
# button shows it is on); the library's button then closes the MIDI page and ends learning. With
# learn on, "Librarian" does the same, and closing its page shows the panel with learn off.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/pages-one-at-a-time"

# Window pixels at 100 %: the first-start question's left border (E8A33D) at (392,460), its "No"
# at (636,502); the header's Library (644,20), Librarian (735,20) and MIDI (816,20); the memory's
# "List" button (QNX_CELL 2D323B, where the panel shows its mixer section 262A31) at (514,56) once
# the librarian page is open; the Hold control (380,474) 2D323B, in learn mode 5B2E8E; the MIDI
# button's face (792,20) QNX_CELL 2D323B, QNX_ACCENT E8A33D while it is on.
"$host" "$bundle" editor open.png pointer-move 600,700 click-if-pixel 392,460=E8A33D/262A31 636,502 \
  click 735,20 expect-pixel 514,56=2D323B \
  click 816,20 expect-pixel 514,56=262A31 expect-pixel 380,474=5B2E8E expect-pixel 792,20=E8A33D sync editor midi.png \
  click 644,20 click 644,20 expect-pixel 514,56=262A31 expect-pixel 380,474=2D323B expect-pixel 792,20=2D323B \
  sync editor after-library.png \
  click 816,20 expect-pixel 380,474=5B2E8E \
  click 735,20 expect-pixel 514,56=2D323B sync editor librarian.png \
  click 644,20 click 644,20 expect-pixel 514,56=262A31 expect-pixel 380,474=2D323B sync editor after-librarian.png \
  > run.out 2>&1 || { cat run.out >&2; fail "a page stayed open behind another, or learn outlived its page"; }
echo "pages_one_at_a_time: the MIDI page and the library and librarian pages show one at a time"
