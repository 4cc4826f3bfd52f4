#!/usr/bin/env bash
# A relative controller turned after a Morph move steps from the value Morph gives, end to end, as
# a new user did: beside the synthesizer, Connect, VCO 1 Pulse Width set to 0.7 at Morph 0 (layer
# A) and to 0.3 at Morph 1 (layer B), Morph back to 0.5 (the width 0.5). The header's MIDI button
# (learn on), the VCO 1 PW knob clicked and controller 20 sent (64) learn it; "Relative" chosen in
# the learnt row's right-click menu. Two "+1" (65) step the width to 64/127 and 65/127 of the way
# (0.507874, 0.515748: the second one the processor steps, as it answers the width's reads by
# then); the host moves Morph to 0.8 (the width the blend of the moved layers there, 0.395748),
# and one "-1" (63) steps from there: 0.387874, and the synthesizer's layers are those the step
# gives at Morph 0.8 (A 11689, B 5021 of 16383). The user saw the "-1" step from the width before
# the Morph move (0.507874), on the panel and in the synthesizer's layers. Then the panel's Morph
# knob dragged down to 0.56 (the width 0.485541; no block runs meanwhile, the edit reaches the
# processor from the message thread) and one more "-1": 0.477667, layers A 11577 and B 4879.
# Each value is awaited on the host, each layer in the synthesizer, within a bound.
# Usage: relative_after_morph.sh <test host> <bundle> <work folder> (run beside a simulator)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# between <name> <value>: the host's value awaited within 0.0005 of the value.
between() {
  printf '%s\n' expect-between "$1=$(awk -v v="$2" 'BEGIN { printf "%.6f:%.6f", v - 0.0005, v + 0.0005 }')"
}
# Window pixels as in midi_row_menu.sh: the welcome question, Connect, the MIDI button; the VCO 1
# PW knob at (218, 97), learn colour 5B2E8F, assigned 96181D; the learnt row of the plug-in's own
# list (the fourth) at (700, 767), selected (4A505C) once it shows.
mapfile -t steps < <(
  printf '%s\n' set VCO_1_Pulse_Width=0.7 sim-hold 3=11466:11470 20 set Morph=1 expect Morph=1
  printf '%s\n' set VCO_1_Pulse_Width=0.3 sim-hold 1027=4913:4917 20 set Morph=0.5; between VCO_1_Pulse_Width 0.5
  printf '%s\n' click 816,20 expect-pixel 218,97=5B2E8F click 218,97 cc 1,20,64 expect-pixel 218,97=96181D
  printf '%s\n' expect-pixel 700,767=4A505C menu-item Relative right-drag 700,767 0,0 expect-no-popup click 816,20
  printf '%s\n' cc 1,20,65; between VCO_1_Pulse_Width 0.507874; printf '%s\n' sim-sync
  printf '%s\n' cc 1,20,65; between VCO_1_Pulse_Width 0.515748; printf '%s\n' sim-sync
  printf '%s\n' set Morph=0.8; between VCO_1_Pulse_Width 0.395748
  printf '%s\n' cc 1,20,63; between VCO_1_Pulse_Width 0.387874
  printf '%s\n' sim-hold 3=11687:11691,1027=5019:5023 20 sync; between VCO_1_Pulse_Width 0.387874
  printf '%s\n' drag 45,662 0,60 sync expect-between Morph=0.5595:0.5605; between VCO_1_Pulse_Width 0.485541
  printf '%s\n' sim-sync cc 1,20,63; between VCO_1_Pulse_Width 0.477667
  printf '%s\n' sim-hold 3=11575:11579,1027=4877:4881 20)
status=0
timeout -k 5 200 "$host" "$bundle" editor open.png click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 \
  expect-between VCO_1_Pulse_Width=0:0.0005 sim-hold 3=0:0 20 "${steps[@]}" > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 200 s"; }
[ "$status" -eq 0 ] || { grep -v $'^[0-9]*\t' run.txt | tail -n 30 >&2; fail "the host's commands failed (status $status): the relative step after the Morph move did not start from the value Morph gave"; }
echo "relative_after_morph: the step after the Morph move started from the blended value, on the host and in the synthesizer"
