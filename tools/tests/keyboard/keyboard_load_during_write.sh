#!/usr/bin/env bash
# A preset loaded from the keyboard while the load before it is still on its way to the
# synthesizer, end to end, as a user does: beside the synthesizer and the "Clavix mk3" keyboard,
# on Init, Connect; the encoder's steps (one at a time) and validate load "Bell Tines": the panel's
# VCO 1 Metalizer and the synthesizer's word of layer A (NRPN 4) hold its 60 %, the Steiner Cutoff
# (NRPN 24) its open filter. With the synthesizer answering slowly (300 ms a packet), a step and
# validate load "Drawbar Nine", and once its write has begun (its first SysEx packet in the
# synthesizer), a step and validate load "Drifting Fog" (Metalizer 0, Steiner Cutoff 0.3): the
# screen, the panel and the synthesizer end on "Drifting Fog", and still hold it once the answers
# are quick again and everything the plug-in posted has run.
# Usage: keyboard_load_during_write.sh <test host> <bundle> <work folder> (run beside a simulator
# and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
. "$(dirname "$0")/../lib/preset_holds.sh"
# Window pixels as in keyboard_learned_knob.sh: the welcome question's box (600, 420) and its
# "No" (636, 502); Connect (1128, 20).
status=0
timeout -k 5 280 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}" kbd-screen screen.l1=Init \
  kbd "turn 1" kbd-screen "screen.l1=Acid Line" kbd "turn 1" kbd-screen "screen.l1=Bell Tines" kbd "click validate" "${bell[@]}" \
  sim "fault delay 300" sim-mark kbd "turn 1" kbd-screen "screen.l1=Drawbar Nine" kbd "click validate" sim-log "IN  F0" \
  kbd "turn 1" kbd-screen "screen.l1=Drifting Fog" kbd "click validate" kbd-screen "screen.l1=Drifting Fog" \
  sim "fault delay 0" "${fog[@]}" sync "${fog[@]}" kbd-screen "screen.l1=Drifting Fog" > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 280 s"; }
[ "$status" -eq 0 ] || { grep -v $'^[0-9]*\t' run.txt | tail -n 30 >&2; fail "the host's commands failed (status $status): the synthesizer does not hold the preset the panel and the keyboard show after a load made while the one before it was on its way"; }
echo "keyboard_load_during_write: the synthesizer, the panel and the keyboard ended on the preset loaded last"
