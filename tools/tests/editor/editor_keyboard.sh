#!/bin/bash
# The editor from the computer keyboard, end to end in the test host: a click on the panel's first
# control (VCO 1 Coarse) gives it the focus, which shows a ring; its arrows step its value (up a
# hundredth, down and left back), as host edits; Tab moves the ring on to VCO 1 Saw/Tri, the
# next control; a click on another knob takes the focus and the ring there. Escape closes the popup in
# front: the calibration question, and the firmware update's popup (opened from the settings
# menu), also after Tab took the focus out of it.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/keyboard"

# Window pixels at 100 %: VCO 1 Coarse's centre (45,98); the ring's left edge beside VCO 1
# Coarse (20,98) and VCO 1 Saw/Tri (78,98), white over the section (262A31); the ring's top edge
# over the Steiner filter's cutoff knob (846,73); the settings button (567,20); the calibration
# popup's background (QNX_SECTION 262A31) at (492,470) and the firmware popup's at (492,395), both
# over a gap of the panel (1B1D22) while they are closed.
ring=FFFFFF
section=262A31
gap=1B1D22
"$host" "$bundle" editor open.png pointer-move 600,600 expect-pixel 492,470=$gap expect-pixel-now 20,98=$section \
  click 45,98 pointer-move 600,600 expect-pixel 20,98=$ring editor focused.png \
  key up expect-between VCO_1_Coarse=0.505:0.515 key down key left expect-between VCO_1_Coarse=0.485:0.495 \
  key tab expect-pixel 78,98=$ring expect-pixel 20,98=$section expect-edited VCO_1_Coarse \
  click 846,98 expect-pixel 846,73=$ring expect-pixel 78,98=$section \
  menu-item "Calibration" click 567,20 expect-pixel 492,470=$section \
  pointer-move 600,600 key escape expect-pixel 492,470=$gap \
  menu-item "Firmware Update" click 567,20 expect-pixel 492,395=$section \
  pointer-move 600,600 key tab key escape expect-pixel 492,395=$gap editor closed.png \
  > keyboard.out 2>&1 || { cat keyboard.out >&2; echo "editor_keyboard: failed" >&2; exit 1; }
echo "editor_keyboard: Tab shows the focus, arrows step the focused control, Escape closes the popup"
