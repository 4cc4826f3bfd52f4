#!/usr/bin/env bash
# The turn that learns a keyboard knob edits nothing the knob drove before, end to end: beside
# the synthesizer and the Clavix mk3 (its configuration drives the Steiner Cutoff with knob 1,
# controller 74, and the Steiner Resonance with knob 2, both taking the value at once), Connect,
# the header's MIDI button (learn on), VCO 1 PW clicked and knob 1 turned to 10 learn the knob
# for VCO 1 PW. The Steiner Cutoff stays at the Init sound's 0 on the panel (the host's value)
# and in the synthesizer (NRPN 24), the preset stays unmodified, and VCO 1 PW, under the default
# pick-up (scale), does not take that first turn either (NRPN 3 stays 0). Then, learn off, knob
# 2 turned to 50 sets the Steiner Resonance (NRPN 26) on the panel and in the synthesizer: that
# later turn goes the roads the learning turn went (the host's block, the processor's read-back,
# the synthesizer), so once it shows, the learning turn has shown whatever it did. The processor
# once resolved the learning turn with the assignment before the learn, as the host hands it the
# turn before it tells the controller: the Steiner Cutoff took 10/127 in the synthesizer and on
# the panel, and the preset was marked modified.
# Usage: keyboard_learn_old_owner.sh <test host> <bundle> <work folder> (run beside a simulator
# and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
# Window pixels as in keyboard_learned_knob.sh: the welcome question's box (600, 420) and its
# "No" (636, 502); Connect (1128, 20); the header's MIDI button (816, 20); VCO 1 PW's knob
# (218, 97), learn colour 5B2E8F, assigned 96181D.
status=0
timeout -k 5 200 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}" \
  expect-between Steiner_Cutoff=0:0.0005 sim-hold 24=0:0 20 expect-between VCO_1_Pulse_Width=0:0.0005 sim-hold 3=0:0 20 \
  save before.bin \
  click 816,20 expect-pixel 218,97=5B2E8F \
  click 218,97 kbd "knob 1 10" expect-pixel 218,97=96181D editor learned.png sync save learned.bin \
  click 816,20 expect-not-pixel 218,97=96181D \
  kbd "knob 2 50" expect-between Steiner_Resonance=0.3927:0.3947 sim-hold 26=6448:6452 20 \
  expect-between Steiner_Cutoff=0:0.0005 sim-hold 24=0:0 20 \
  expect-between VCO_1_Pulse_Width=0:0.0005 sim-hold 3=0:0 20 editor after.png > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 200 s"; }
[ "$status" -eq 0 ] || { tail -n 30 run.txt >&2; fail "the host's commands failed (status $status): the learning turn reached the Steiner Cutoff, VCO 1 PW or neither knob's later turn arrived"; }
[ "$(python3 "$here/../lib/readback.py" modified before.bin)" = 0 ] || fail "the preset is modified before the learn"
[ "$(python3 "$here/../lib/readback.py" modified learned.bin)" = 0 ] || fail "the learn marked the preset modified"
echo "keyboard_learn_old_owner: the learning turn left the Steiner Cutoff and the preset as they were"
