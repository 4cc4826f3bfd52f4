#!/usr/bin/env bash
# Two keyboard knobs learnt to VCO 1 and VCO 2 Pulse Width keep driving them alike on the panel
# and in the synthesizer after the host's state is saved and restored in a new session, as a user
# does it: beside the synthesizer and the controller keyboard "Clavix mk3", on the Init sound
# (Morph 0: the panel's value is layer A's), Connect, the header's MIDI button (learn on), VCO 1
# PW clicked and knob 2 (controller 71) turned to 100, VCO 2 PW clicked and knob 3 (controller 76)
# turned to 10; the two set to 0.2 and 0.8 by the host and the state saved. A new host restores
# that state; then each knob is brought to its parameter (caught there under the default scale
# pick-up) and turned on, one after the other. After each turn the host's values and the
# synthesizer's words of layer A (NRPN 3 and 8, linear: value x 16383) are awaited at the knob's
# position for the parameter turned and where it was for the other.
# After a restore the audio side once decided the knobs from the values it held before it (the
# new session's Init, 0.5): the first turn of each knob reached the synthesizer alone, and the
# panel's later read-back of it went to the synthesizer with the other knob's turn.
# Usage: keyboard_restored_knobs.sh <test host> <bundle> <work folder> (run beside a simulator
# and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# at <nrpn> <name> <position>: the host's value and the synthesizer's word awaited at position / 127.
at() { at_position "$@"; }
# turns <knob> <position> <other position>...: pairs of a knob (2: VCO 1 PW, 3: VCO 2 PW) and its
# position, the other knob's parameter awaited at the other position.
turns() {
  while [ $# -ge 3 ]; do
    printf '%s\n' kbd "knob $1 $2"
    if [ "$1" = 2 ]; then at 3 VCO_1_Pulse_Width "$2"; at 8 VCO_2_Pulse_Width "$3"
    else at 8 VCO_2_Pulse_Width "$2"; at 3 VCO_1_Pulse_Width "$3"; fi
    shift 3
  done
}
# The restored values, 0.2 and 0.8: words 3277 and 13106.
restored=(expect-between VCO_1_Pulse_Width=0.199:0.201 expect-between VCO_2_Pulse_Width=0.799:0.801
  sim-hold 3=3276:3278 20 sim-hold 8=13105:13107 20)
# 25/127 and 102/127 lie within a step of 0.2 and 0.8: each knob catches its parameter there,
# the other still at its restored value; then the knobs drive them.
mapfile -t restored_turns < <(printf '%s\n' kbd "knob 2 25"; at 3 VCO_1_Pulse_Width 25
  printf '%s\n' expect-between VCO_2_Pulse_Width=0.799:0.801 sim-hold 8=13105:13107 20
  turns 3 102 25  2 40 102  3 90 40  2 10 90  3 120 10)
# Window pixels as in keyboard_learned_knob_reopen.sh: the welcome question's box (600, 420) and
# its "No" (636, 502); Connect (1128, 20); the header's MIDI button (816, 20); the VCO 1 Pulse
# Width's knob (218, 98) and VCO 2's (218, 172), learn colour 5B2E8F, assigned 96181D.
status=0
timeout -k 5 200 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}" \
  click 816,20 expect-pixel 218,98=5B2E8F \
  click 218,98 kbd "knob 2 100" expect-pixel 218,98=96181D \
  click 218,172 kbd "knob 3 10" expect-pixel 218,172=96181D editor learned.png click 816,20 \
  set VCO_1_Pulse_Width=0.2 set VCO_2_Pulse_Width=0.8 "${restored[@]}" save state.bin \
  > run1.txt 2>&1 || status=$?
grep -q 'editor: no X display' run1.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run1.txt >&2; fail "the first host did not end within 200 s"; }
[ "$status" -eq 0 ] || { tail -n 30 run1.txt >&2; fail "the first session failed (status $status): learn or save"; }
timeout -k 5 200 "$host" "$bundle" restore state.bin "${restored[@]}" editor restored.png \
  "${restored_turns[@]}" editor turned.png > run2.txt 2>&1 || status=$?
[ "$status" -eq 124 ] && { tail -n 30 run2.txt >&2; fail "the second host did not end within 200 s"; }
[ "$status" -eq 0 ] || { tail -n 30 run2.txt >&2; fail "after the restore the synthesizer or the host left the knobs' positions (status $status)"; }
echo "keyboard_restored_knobs: after the restore the knobs drove the host and the synthesizer alike"
