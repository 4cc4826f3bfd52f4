#!/usr/bin/env bash
# A keyboard knob learnt to a panel control and made relative from its row's menu steps the panel
# and the synthesizer alike, end to end, as a new user did: beside the synthesizer and the "Clavix
# mk3" keyboard (its MIDI handed to the instance by the host), on the Init sound, Connect, the
# header's MIDI button (learn on), the VCO 1 PW knob clicked and knob 1 (controller 74) turned to
# 10 learn the knob; turned to 60 it brings the width to 60/127. "Relative" chosen in the learnt
# row's right-click menu, the knob then turned to 70, 80, 127, 127, 100, 0, 0 and 64 steps the
# width by the position's distance from 64 in 127ths, within the width's range: 66, 82, 127,
# 127, 127, 63, 0 and 0 (of 127); thrown up and down twice more (127, 127, 0, 0), 63, 126, 62
# and 0. The processor steps from its own copy of the width and reads its value back, and that
# read-back may reach the controller before the host's change of the knob's helper (when the
# processors' output tick is running as the block comes, as it is while the plug-in still talks
# with the synthesizer after Connect: the knob is turned without waiting for that). The
# controller once took that change for a step of its own from the value read back: the step was
# taken twice on the panel (the host's value), while the synthesizer kept the processor's (after
# the first 0 the panel at the bottom, the synthesizer at 63/127), until the next turn. After
# each turn the keyboard's screen shows it at its step (the controller has taken the host's
# change), then the host's value and the synthesizer's word of layer A (NRPN 3, position / 127 of
# 16383) are awaited at the step's value, each within a bound.
# Usage: keyboard_learned_knob_relative.sh <test host> <bundle> <work folder> (run beside a
# simulator and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# turn <knob position> <width in 127ths>: the knob turned there, the keyboard's screen shows the
# turn at its step (the width's text, 5 % to 95 %), then the host's value and the synthesizer's word
# (one word of rounding either way).
turn() {
  printf '%s\n' kbd mark kbd "knob 1 $1" kbd-screen "frames.cmd29=1" \
    kbd-screen "popup.value=$(awk -v w="$2" 'BEGIN { printf "%.0f %%", 5 + 90 * w / 127 }')"
  at_position 3 VCO_1_Pulse_Width "$2"
}
mapfile -t steps < <(turn 70 66; turn 80 82; turn 127 127; turn 127 127; turn 100 127; turn 0 63; turn 0 0;
  turn 64 0; for pass in 1 2; do turn 127 63; turn 127 126; turn 0 62; turn 0 0; done)
# Window pixels as in keyboard_learned_knob_jumps.sh: the welcome question, Connect, the MIDI
# button; the VCO 1 PW knob at (218, 97), learn colour 5B2E8F, assigned 96181D. The learnt row of
# the Clavix mk3's list at (600, 897).
status=0
timeout -k 5 280 "$host" "$bundle" editor open.png click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 \
  expect-between VCO_1_Pulse_Width=0:0.0005 sim-hold 3=0:0 20 \
  click 816,20 expect-pixel 218,97=5B2E8F click 218,97 kbd "knob 1 10" expect-pixel 218,97=96181D \
  kbd "knob 1 60" expect-between VCO_1_Pulse_Width=0.4714:0.4734 sim-hold 3=7739:7741 20 \
  menu-item Relative right-drag 600,897 0,0 expect-no-popup editor relative.png \
  "${steps[@]}" > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 280 s"; }
[ "$status" -eq 0 ] || { grep -v $'^[0-9]*\t' run.txt | tail -n 30 >&2; fail "the host's commands failed (status $status): the panel or the synthesizer left the relative knob's step"; }
echo "keyboard_learned_knob_relative: the panel and the synthesizer took each relative step once, alike"
