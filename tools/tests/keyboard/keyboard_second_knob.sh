#!/usr/bin/env bash
# Keyboard knobs learnt one after the other, end to end, beside the synthesizer and the Clavix mk3
# (its configuration puts knobs 1, 2 and 3, controllers 74, 71 and 76, on the filters): with
# the header's MIDI button (learn on), VCO 1 PW learns knob 1, then knob 2 as well, which takes
# it over (a parameter has one controller: knob 1 is freed). Knob 1 turned while learn is still
# on and VCO 1 PW still selected learns it back (its row in the list shows it), which frees knob
# 2. VCO 2 PW then learns knob 3. Each learn frees the knob's former parameter (its knob leaves
# the assigned colour). With learn off, knob 2 drives nothing any more, knob 1 drives VCO 1 PW
# and knob 3 VCO 2 PW, alone and turned together (one block carrying both), with the editor open
# and closed: after each turn the host's value and the synthesizer's word of layer A (NRPN 3 and
# 8, linear: position / 127 of 16383) both come to the knob's position. The first turn after
# each learn lies on the other side of the parameter than the learning turn: whatever the
# pick-up mode, it catches the parameter there.
# Usage: keyboard_second_knob.sh <test host> <bundle> <work folder> (run beside a simulator and
# with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# at <knob> <position> <parameter> <nrpn>: the parameter's host value and the synthesizer's word
# awaited at the position (one word of rounding either way).
at() {
  local word=$(( ($2 * 16383 + 63) / 127 )) lo hi
  lo=$(awk -v p="$2" 'BEGIN { printf "%.4f", p / 127 - 0.001 }')
  hi=$(awk -v p="$2" 'BEGIN { printf "%.4f", p / 127 + 0.001 }')
  printf '%s\n' expect-between "$3=$lo:$hi" sim-hold "$4=$((word - 1)):$((word + 1))" 20
}
# turn <knob> <position> <parameter> <nrpn>: the knob turned there, then awaited as by at.
turn() {
  printf '%s\n' kbd "knob $1 $2"
  at "$@"
}
pw1=VCO_1_Pulse_Width
pw2=VCO_2_Pulse_Width
mapfile -t knob1_first < <(turn 1 100 $pw1 3)
mapfile -t knob2_first < <(turn 2 120 $pw1 3)
mapfile -t knob1_again < <(turn 1 60 $pw1 3)
mapfile -t knob3_first < <(turn 3 110 $pw2 8)
# Knob 2 turned, then knob 3, whose turn the host delivers after it: knob 2's turn has reached
# both sides once knob 3's has, and it left VCO 1 PW where knob 1 put it.
mapfile -t knob2_freed < <(printf '%s\n' kbd "knob 2 30"; turn 3 40 $pw2 8; at 1 60 $pw1 3)
# Two knobs turned together, in one order and the other.
mapfile -t together < <(printf '%s\n' kbd "knob 1 40" kbd "knob 3 120"; at 1 40 $pw1 3; at 3 120 $pw2 8
  printf '%s\n' kbd "knob 3 20" kbd "knob 1 100"; at 3 20 $pw2 8; at 1 100 $pw1 3)
mapfile -t closed < <(printf '%s\n' kbd "knob 1 64" kbd "knob 3 90"; at 1 64 $pw1 3; at 3 90 $pw2 8
  printf '%s\n' kbd "knob 2 10"; turn 3 30 $pw2 8; at 1 64 $pw1 3)
# Window pixels as in keyboard_learned_knob.sh: the welcome question's box (600, 420) and its
# "No" (636, 502); Connect (1128, 20); the header's MIDI button (816, 20); the knobs of VCO 1 PW
# (218, 98), VCO 2 PW (218, 172), the Steiner Cutoff (847, 98) and Resonance (904, 98) and the
# Ladder Cutoff (904, 474): learn colour 5B2E8F, assigned 96181D; the controller number of the
# list's last row (430, 889, 50, 16), VCO 1 PW's while it is selected. Knob 1 learns VCO 1 PW
# back at 127, above the parameter: the row's number changes once it has.
status=0
timeout -k 5 280 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}" \
  set $pw1=0.5 set $pw2=0.5 expect-between $pw1=0.499:0.501 expect-between $pw2=0.499:0.501 \
  sim-hold 3=8190:8193,8=8190:8193 20 \
  click 816,20 expect-pixel 218,98=5B2E8F expect-pixel 847,98=96181D expect-pixel 904,98=96181D \
  click 218,98 kbd "knob 1 10" expect-pixel 218,98=96181D expect-pixel 847,98=5B2E8F "${knob1_first[@]}" \
  click 218,98 kbd "knob 2 10" expect-pixel 904,98=5B2E8F expect-pixel 218,98=96181D editor second.png \
  "${knob2_first[@]}" mark-screen kbd "knob 1 127" expect-changed 430,889,50,16 "${knob1_again[@]}" \
  click 218,172 kbd "knob 3 10" expect-pixel 218,172=96181D expect-pixel 904,474=5B2E8F \
  expect-pixel 218,98=96181D editor third.png "${knob3_first[@]}" \
  click 816,20 expect-not-pixel 218,98=96181D \
  "${knob2_freed[@]}" "${together[@]}" close-editor "${closed[@]}" > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 280 s"; }
[ "$status" -eq 0 ] || { tail -n 30 run.txt >&2; fail "the host's commands failed (status $status): a knob missed its parameter, drove another, or the synthesizer and the panel parted"; }
echo "keyboard_second_knob: each knob drove the parameter it was learnt to last, on the panel and the synthesizer"
