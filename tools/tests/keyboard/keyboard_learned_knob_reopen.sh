#!/usr/bin/env bash
# A learnt keyboard knob keeps driving its parameter after the editor is closed and opened again,
# as a user does it: beside the synthesizer and the controller keyboard "Clavix mk3", on the Init
# sound (Morph 0: the panel's value is layer A's), Connect, the header's MIDI button (learn on),
# the VCO 1 Pulse Width clicked and knob 1 (controller 74) turned to 10 to learn it; then the
# knob turned with the editor open, closed and open again (the user's steps, below). After each
# turn the host's value and the synthesizer's word of layer A (NRPN 3, linear: position / 127 of
# 16383) come to the knob's position.
# Two faults once lost turns there. The host's copy of each value the knob gave made the knob's
# helper forget its position, which then read as 0: the slow turn down to 0 passed for a repeat on
# the controller's side only, and with the editor closed the host's value stayed at 0 while the
# synthesizer followed the knob. And the editor's opening announces every value, and the morph
# links derived the current value again from the layers, whose processor encoding rounds: with the
# knob at its top the parameter moved by a rounding step, which both pick-ups took for another's
# move, and the next turn (50) moved nothing.
# Usage: keyboard_learned_knob_reopen.sh <test host> <bundle> <work folder> (run beside a
# simulator and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# arrives <position>: the host's value and the synthesizer's word awaited at the knob's position
# (one word of rounding either way).
arrives() { at_position 3 VCO_1_Pulse_Width "$1"; }
# moves <position>...: for each, the knob turned there and the values awaited there.
moves() {
  for position; do
    printf '%s\n' kbd "knob 1 $position"
    arrives "$position"
  done
}
# burst <position>...: the knob turned through the positions at once; the values awaited at the
# last.
burst() {
  for position; do printf '%s\n' kbd "knob 1 $position"; done
  arrives "${@: -1}"
}
# The user's two sessions, one after the other. First slowly up from the learning turn and down
# to 0, with a pause before the last step; the first turns after the learn pick the parameter up
# (how they approach it is not checked here: the synthesizer is awaited only to have what they
# sent), from 60 the knob drives it. Then the editor closed (100, 127) and opened again (50, 20).
# Then two quick bursts (127 0 127, 0 90 3), the editor closed (100, 127) and opened again (50,
# 20).
mapfile -t slow_moves < <(for position in 20 40; do printf '%s\n' kbd "knob 1 $position" sim-sync; done
  moves 60 80 100 120 127 100 64 30 1; printf '%s\n' sim-sync; moves 0)
mapfile -t burst_moves < <(burst 127 0 127; burst 0 90 3)
mapfile -t closed_moves < <(moves 100 127; printf '%s\n' sim-sync)
mapfile -t reopened_moves < <(moves 50 20)
# Window pixels as in keyboard_learned_knob.sh: the welcome question's box (600, 420) and its
# "No" (636, 502); Connect (1128, 20); the header's MIDI button (816, 20); the VCO 1 Pulse
# Width's knob (218, 98), learn colour 5B2E8F, assigned 96181D.
status=0
timeout -k 5 280 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}" \
  click 816,20 expect-pixel 218,98=5B2E8F \
  click 218,98 kbd "knob 1 10" expect-pixel 218,98=96181D editor learned.png \
  "${slow_moves[@]}" close-editor "${closed_moves[@]}" editor reopened.png "${reopened_moves[@]}" \
  "${burst_moves[@]}" close-editor "${closed_moves[@]}" editor reopened-again.png "${reopened_moves[@]}" \
  > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 280 s"; }
[ "$status" -eq 0 ] || { tail -n 30 run.txt >&2; fail "the host's commands failed (status $status): the synthesizer or the host left the knob's position"; }
echo "keyboard_learned_knob_reopen: the knob drove the host and the synthesizer before and after the editor's reopening"
