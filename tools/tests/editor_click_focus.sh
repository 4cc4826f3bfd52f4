#!/bin/bash
# A click on what takes no keyboard leaves the keys on no control, end to end in the test host:
# the user clicks the background of the effects section and the label "FX Output" below its
# first control, then presses an arrow key. FX Output keeps its value and shows no ring, and the
# preset stays unmodified (no "*", the saved state holds it so). A click on VCO 1 Coarse after
# it still gives that knob the focus and its ring, which also shows that the arrow key was
# handled before.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/e2e_start.sh"
e2e_start "$1" "$2" "$3/click-focus"
here=$(cd "$(dirname "$0")" && pwd)

# Window pixels at 100 %: the effects section's background (840,590) and the label "FX Output"
# (520,503); FX Output (at its top value, 1) has its ring's left edge at (508,474) over the
# section (262A31); VCO 1 Coarse's centre (45,98) and its ring's left edge (20,98).
ring=FFFFFF
section=262A31
"$host" "$bundle" editor open.png pointer-move 600,700 expect-pixel 508,474=$section save before.bin \
  click 840,590 click 520,503 pointer-move 600,700 key down \
  click 45,98 pointer-move 600,700 expect-pixel 20,98=$ring expect-pixel-now 508,474=$section \
  expect-between FX_Output_Level=0.999:1 save after.bin editor after.png \
  > click-focus.out 2>&1 || { cat click-focus.out >&2; fail "failed"; }
[ "$(python3 "$here/readback.py" modified before.bin)" = 0 ] || fail "the preset is modified before the clicks"
[ "$(python3 "$here/readback.py" modified after.bin)" = 0 ] || fail "the arrow key after the clicks marked the preset modified"
echo "editor_click_focus: a click on a label or the background gives the arrow keys to no control"
