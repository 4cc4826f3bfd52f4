#!/usr/bin/env bash
# A learnt keyboard knob made relative and turned fast, "+1" after "+1", steps VCO 1 Pulse Width
# once a message everywhere the user meets it, end to end, as a new user did: beside the
# synthesizer and the "Clavix mk3" keyboard, on the Init sound (Morph 0: the panel's value is
# layer A's), Connect, the header's MIDI button (learn on), the VCO 1 PW knob clicked and knob 1
# (controller 74) turned to 10 learn the knob; turned to 60 it brings the width to 60/127.
# "Relative" chosen in the learnt row's right-click menu, the knob then sends 65 ("+1") ten times
# in quick succession (70/127 awaited on the host and from the synthesizer), then 21 times with
# the message thread held up meanwhile (a busy editor: kbd-burst; each message still reaches the
# processor in a block of its own), 91/127 awaited; after each, the keyboard's screen shows the
# width the steps reached (55 % and 69 %, of 5 % to 95 %). The host's state is saved there; its
# saved layer A and current value must hold 91/127. Morph is moved to the middle, where the value is
# the blend of A (91/127) and B (0, as on Init), half of A, and back to 0, where it is A again, on
# the host and in the synthesizer (the host runs a few blocks after each move, as it does while
# the user drags). A new host restores the state beside the synthesizer: 91/127 on both, and the
# next "+1" gives 92/127, one step.
# The user found the saved sound and the one Morph blends from a step short of what the panel
# and the synthesizer had shown (the layers missed the last step), and with the message thread
# held up the controller, hearing one of many helper values, set the processor back.
# Usage: keyboard_relative_fast_steps.sh <test host> <bundle> <work folder> (run beside a
# simulator and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
# plus <count>: the knob's "+1" sent that many times, one kbd command each (the message loop runs
# a moment after each, as the host's does between the keyboard's messages).
plus() {
  local k
  for ((k = 0; k < $1; ++k)); do printf '%s\n' kbd "knob 1 65"; done
}
mapfile -t fast < <(plus 10; at_position 3 VCO_1_Pulse_Width 70)
mapfile -t held < <(printf '%s\n' kbd-burst 21 "knob 1 65"; at_position 3 VCO_1_Pulse_Width 91)
mapfile -t at91 < <(at_position 3 VCO_1_Pulse_Width 91)
mapfile -t at92 < <(at_position 3 VCO_1_Pulse_Width 92)
# Window pixels as in keyboard_learned_knob_relative.sh: the welcome question, Connect, the MIDI
# button; the VCO 1 PW knob at (218, 97), learn colour 5B2E8F, assigned 96181D; the learnt row of
# the Clavix mk3's list at (600, 897).
status=0
timeout -k 5 280 "$host" "$bundle" editor open.png click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 \
  expect-between VCO_1_Pulse_Width=0:0.0005 sim-hold 3=0:0 20 \
  click 816,20 expect-pixel 218,97=5B2E8F click 218,97 kbd "knob 1 10" expect-pixel 218,97=96181D \
  kbd "knob 1 60" expect-between VCO_1_Pulse_Width=0.4714:0.4734 sim-hold 3=7739:7741 20 \
  menu-item Relative right-drag 600,897 0,0 expect-no-popup \
  "${fast[@]}" kbd-screen "popup.value=55 %" "${held[@]}" sync "${at91[@]}" kbd-screen "popup.value=69 %" \
  save state.bin \
  set Morph=0.5 process 4 sync expect-between VCO_1_Pulse_Width=0.3563:0.3603 \
  set Morph=0 process 4 sync "${at91[@]}" expect Morph=0 > run1.txt 2>&1 || status=$?
grep -q 'editor: no X display' run1.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run1.txt >&2; fail "the first host did not end within 280 s"; }
[ "$status" -eq 0 ] || { grep -v $'^[0-9]*\t' run1.txt | tail -n 30 >&2; fail "the first host's commands failed (status $status): the panel, the host or the synthesizer lost or doubled a fast relative step"; }
# The saved layer A and current value: 91/127 (0.7165), within a quarter of a step.
saved=$(python3 "$here/../lib/readback.py" state state.bin Vco1_Pw_A Vco1_Pw)
echo "$saved" | awk 'BEGIN { n = 0 } { n++; if ($2 < 0.7146 || $2 > 0.7185) bad = bad " " $1 "=" $2 } END { if (n != 2 || bad != "") { print "saved" bad; exit 1 } }' \
  || fail "the saved state does not hold 91/127 for the layer and the current value: $(echo $saved)"
timeout -k 5 200 "$host" "$bundle" restore state.bin "${at91[@]}" kbd "knob 1 65" "${at92[@]}" > run2.txt 2>&1 || status=$?
[ "$status" -eq 124 ] && { tail -n 30 run2.txt >&2; fail "the second host did not end within 200 s"; }
[ "$status" -eq 0 ] || { grep -v $'^[0-9]*\t' run2.txt | tail -n 30 >&2; fail "after the restore the host or the synthesizer did not hold the saved steps, or the next step was not one (status $status)"; }
echo "keyboard_relative_fast_steps: every fast relative step was one step on the panel, the host, the synthesizer, the saved state and the layers"
