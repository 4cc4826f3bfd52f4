#!/bin/bash
# A knob's drag cut short by closing the editor, end to end: the shipped panel in the test host;
# the button goes down on VCO 1 Pulse Width's centre and the pointer moves up (the host sees the
# gesture begin and the edits), then the editor closes while the button is still down. The host
# gets the gesture's end: as many ends as begins, none left open for its automation.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/gesture-close"
# VCO 1 Pulse Width's knob is centred on (219,98) at 100 %; its centre disc drags the current value.
# (1100,12) is E8A33D once the editor shows; a message-thread round trip (sync) follows what the
# opening and the closing posted there.
"$host" "$bundle" editor open.png expect-pixel 1100,12=E8A33D sync count-edits \
  pointer-down 219,98 pointer-move 219,90 pointer-move 219,80 \
  close-editor sync expect-edits 1 - 1
echo "editor_gesture_close: closing the editor mid-drag ends the host gesture"
