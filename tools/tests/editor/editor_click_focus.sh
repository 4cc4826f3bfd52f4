#!/bin/bash
# A click on what takes no keyboard leaves the keys on no control, end to end in the test host:
# the user clicks the header's connection status, the background of the effects section and the
# label "FX Output" below its first control, then presses an arrow key. FX Output keeps its value
# and shows no ring, and the preset stays unmodified (no "*", the saved state holds it so). Tab
# then starts the keyboard's round at Library, as from the start; a click on VCO 1 Coarse still
# gives that knob the focus and its ring.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/click-focus"
here=$(cd "$(dirname "$0")" && pwd)

# Window pixels at 100 %: the connection status (950,20), the effects section's background
# (840,590) and the label "FX Output" (520,503); the rings' left edges, white over the header or
# a section (262A31): FX Output's (at its top value, 1) at (508,474), Library's at (600,20) and
# VCO 1 Coarse's at (20,98), beside its centre (45,98).
ring=FFFFFF
section=262A31
"$host" "$bundle" editor open.png pointer-move 600,700 expect-pixel 508,474=$section \
  expect-pixel-now 600,20=$section save before.bin \
  click 950,20 click 840,590 click 520,503 pointer-move 600,700 key down key tab \
  expect-pixel 600,20=$ring expect-pixel-now 508,474=$section expect-between FX_Output_Level=0.999:1 \
  click 45,98 pointer-move 600,700 expect-pixel 20,98=$ring expect-pixel-now 600,20=$section \
  save after.bin editor after.png \
  > click-focus.out 2>&1 || { cat click-focus.out >&2; fail "failed"; }
[ "$(python3 "$here/../lib/readback.py" modified before.bin)" = 0 ] || fail "the preset is modified before the clicks"
[ "$(python3 "$here/../lib/readback.py" modified after.bin)" = 0 ] || fail "the arrow key after the clicks marked the preset modified"
echo "editor_click_focus: a click on a label or the background gives the arrow keys to no control"
