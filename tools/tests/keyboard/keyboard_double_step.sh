#!/usr/bin/env bash
# The keyboard's browse encoder turned twice in quick succession, end to end, as a user does:
# beside the synthesizer and the "Clavix mk3" keyboard, on Init, Connect; two single steps, each
# "+1" in a block of its own (the second the value the browse helper already had), land two
# presets on: the screen shows the first row, "Acid Line" (as the header's first Next does), then
# the second, "Bell Tines", and validate loads it: the panel's VCO 1 Metalizer and the
# synthesizer's word of layer A (NRPN 4) hold its 60 %, the Steiner Cutoff (NRPN 24) its open
# filter. Then two steps arriving while the message thread is held up (a busy editor: kbd-burst),
# the second before the first was taken, land on "Drifting Fog" (row 4: Metalizer 0, Steiner
# Cutoff 0.3), loaded alike. The plug-in took one step for the two: the host tells the edit
# controller only the browse helper's latest value, and the processor took the repeated "+1" for
# no move. (Two "+1"s in one block of this host reach the plug-in as one value: the toolkit's
# hosting keeps one point a parameter a block.)
# Usage: keyboard_double_step.sh <test host> <bundle> <work folder> (run beside a simulator and
# with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
. "$(dirname "$0")/../lib/preset_holds.sh"
# Window pixels as in keyboard_learned_knob.sh: the welcome question's box (600, 420) and its
# "No" (636, 502); Connect (1128, 20).
status=0
timeout -k 5 280 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}" kbd-screen screen.l1=Init \
  kbd "turn 1" kbd-screen "screen.l1=Acid Line" kbd "turn 1" kbd-screen "screen.l1=Bell Tines" kbd "click validate" "${bell[@]}" kbd-screen "screen.l1=Bell Tines" \
  kbd-burst 2 "turn 1" kbd-screen "screen.l1=Drifting Fog" kbd "click validate" "${fog[@]}" \
  kbd-screen "screen.l1=Drifting Fog" > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 280 s"; }
[ "$status" -eq 0 ] || { grep -v $'^[0-9]*\t' run.txt | tail -n 30 >&2; fail "the host's commands failed (status $status): two quick steps did not land two presets on, or the synthesizer does not hold the preset the panel and the keyboard show"; }
echo "keyboard_double_step: two quick steps landed two presets on, and the synthesizer held the preset the panel and the keyboard showed"
