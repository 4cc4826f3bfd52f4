#!/usr/bin/env bash
# A keyboard knob learnt to a panel control drives the synthesizer as it drives the panel, end to
# end: beside the synthesizer and a controller keyboard of no screen layout the plug-in knows
# ("Clavix", its MIDI handed to the instance by the host), Connect, the cutoff set to the middle
# by the host, the header's MIDI button (learn on), the Steiner Cutoff clicked and knob 1
# (controller 74) turned to 100 give the cutoff the knob. Under the default pick-up mode (scale)
# that learning turn moves nothing, and the next turn, to 90, scales the cutoff from it:
# 0.5 - (10/127) x 0.8 x 0.5 / (90/127) = 0.4556 on the panel and in the synthesizer alike. The
# knob is then brought to where the cutoff stands (58) and so catches it; then, turned to a row of
# positions, the panel's cutoff (the host's value) and the synthesizer's word of layer A
# (NRPN 24, linear: position / 127 of 16383) come to that position after each move, with the
# editor open and after it closed. The processor once picked the knob up from a value it never
# had (0, or an older edit), so the synthesizer's layer lagged behind the panel or took another
# value. The knob brought down to 0 once moved the synthesizer alone: the host hands each edit
# of a turn back to the controller, which took that for a host change and forgot the knob's
# position, so that a 0 read there as no move.
# Usage: keyboard_learned_knob.sh <test host> <bundle> <work folder> (run beside a simulator and
# with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# moves <position>...: for each, the knob turned there, then the host's value and the
# synthesizer's word awaited (one word of rounding either way).
moves() {
  for position; do
    local word=$(( (position * 16383 + 63) / 127 ))
    local lo hi
    lo=$(awk -v p="$position" 'BEGIN { printf "%.4f", p / 127 - 0.001 }')
    hi=$(awk -v p="$position" 'BEGIN { printf "%.4f", p / 127 + 0.001 }')
    printf '%s\n' kbd "knob 1 $position" expect-between "Steiner_Cutoff=$lo:$hi" sim-hold "24=$((word - 1)):$((word + 1))" 20
  done
}
mapfile -t first_moves < <(moves 58)
mapfile -t open_moves < <(moves 20 40 64 80 100 120 90 10 0)
mapfile -t closed_moves < <(moves 30 70)
# Window pixels as in midi_page.sh: the welcome question's box (600, 420) and its "No" (636, 502);
# Connect (1128, 20); the header's MIDI button (816, 20); the Steiner Cutoff's knob (847, 98),
# learn colour 5B2E8F, assigned 96181D.
status=0
timeout -k 5 280 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}" \
  set Steiner_Cutoff=0.5 expect-between Steiner_Cutoff=0.499:0.501 sim-hold 24=8190:8193 20 \
  click 816,20 expect-pixel 847,98=5B2E8F \
  click 847,98 kbd "knob 1 100" expect-pixel 847,98=96181D editor learned.png \
  expect-between Steiner_Cutoff=0.499:0.501 sim-hold 24=8190:8193 20 \
  kbd "knob 1 90" expect-between Steiner_Cutoff=0.4546:0.4566 sim-hold 24=7460:7467 20 \
  "${first_moves[@]}" "${open_moves[@]}" close-editor "${closed_moves[@]}" > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 280 s"; }
[ "$status" -eq 0 ] || { tail -n 30 run.txt >&2; fail "the host's commands failed (status $status): the synthesizer or the panel left the knob's position"; }
echo "keyboard_learned_knob: the synthesizer followed the learnt knob as the panel did"
