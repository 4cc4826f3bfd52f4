#!/usr/bin/env bash
# A keyboard knob learnt to a panel control and thrown from end to end: the panel (the host's
# value) and the synthesizer come to the same value after every turn, end to end. Beside the
# synthesizer and the "Clavix mk3" keyboard (its MIDI handed to the instance by the host), on the
# Init sound (VCO 1 Pulse Width at its bottom), Connect, the header's MIDI button (learn on), the
# VCO 1 PW knob clicked and knob 1 (controller 74) turned to 10 learn the knob. Under the default
# pick-up mode (scale) the knob then turned
# - to 127 leaves the width at its bottom (the knob has no room left to bring it along), though
#   the turn is performed at the host, which hands the edit back to the controller;
# - to 0 meets the width (caught, nothing moves);
# - to 64 and 70 gives the width 64/127 and 70/127 (word 8257, 9030 of layer A, NRPN 3), with the
#   editor open, and 64 again once it is closed.
# The controller once took the host's handing back of its own edit for a host change of the width
# and forgot the knob's position; the knob's 0 then read as no move on the controller's side
# only: the synthesizer took 64 while the panel and the host stayed at the bottom, and they
# stayed apart. After each turn the keyboard's screen shows the turn (the plug-in's pop-up), so
# that each turn reaches the plug-in in a block of its own.
# A second run learns the knob at 10 and turns it to 20: the scale pick-up gives the width the
# knob's step over the room left to it, 10/127 / (107/127) = 10/107 (word 1531), on the panel and
# in the synthesizer alike. The host then sets the width to 0.3 itself (as its generic editor or
# its automation would) and the knob goes on to 0: no room is left below the knob, the width stays
# and the turn is shown on the keyboard. The controller once read the knob's position, forgotten
# at the host's change, as 0: it took the knob's 0 for no move (nothing shown) while the processor
# took it, and the two sides went on to pick the width up from different positions. The knob
# then goes on to 30: the width follows on the panel and in the synthesizer (word 7753 of layer A).
# The host's edit had the morph link write the layers, and the processor derives none from a
# current value within its hold-off after a write of them (counted in blocks, which the test host
# runs only when MIDI comes): the synthesizer kept 0.3 while the panel followed the knob. A third
# run does the same with the editor closed.
# Usage: keyboard_learned_knob_jumps.sh <test host> <bundle> <work folder> (run beside a simulator
# and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# turn <knob position> <lo> <hi> <word lo> <word hi>: the knob turned there; the keyboard shows the
# turn, then the host's value and the synthesizer's word of layer A are awaited in their ranges.
turn() {
  printf '%s\n' kbd mark kbd "knob 1 $1" kbd-screen "frames.cmd29=1" \
    expect-between "VCO_1_Pulse_Width=$2:$3" sim-hold "3=$4:$5" 20
}
# learn: the editor opened beside the connected synthesizer, the width set to its bottom by the
# host (the synthesizer keeps the previous run's), knob 1 learnt at 10 (window pixels as in keyboard_learned_knob.sh: the welcome question, Connect, the MIDI
# button; the VCO 1 PW knob at (218, 97), learn colour 5B2E8F, assigned 96181D).
learn=(editor open.png click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}"
  set VCO_1_Pulse_Width=0 expect-between VCO_1_Pulse_Width=0:0.0001 sim-hold 3=0:1 20
  click 816,20 expect-pixel 218,97=5B2E8F click 218,97 kbd "knob 1 10" expect-pixel 218,97=96181D
  editor learned.png expect-between VCO_1_Pulse_Width=0:0.0001 sim-hold 3=0:1 20)
mapfile -t jumps < <(turn 127 0 0.0001 0 1; turn 0 0 0.0001 0 1; turn 64 0.5029 0.5049 8256 8258;
  turn 70 0.5502 0.5522 9029 9032)
mapfile -t closed < <(turn 64 0.5029 0.5049 8256 8258)
mapfile -t first < <(turn 20 0.0925 0.0945 1530 1532;
  printf '%s\n' set VCO_1_Pulse_Width=0.3 expect-between VCO_1_Pulse_Width=0.2995:0.3005 sim-hold 3=4912:4918 20;
  turn 0 0.2995 0.3005 4912 4918; turn 30 0.4722 0.4742 7750 7755)
# The same with the editor closed before the host's edit.
mapfile -t shut < <(turn 20 0.0925 0.0945 1530 1532;
  printf '%s\n' close-editor set VCO_1_Pulse_Width=0.3 expect-between VCO_1_Pulse_Width=0.2995:0.3005 sim-hold 3=4912:4918 20;
  turn 0 0.2995 0.3005 4912 4918; turn 30 0.4722 0.4742 7750 7755)
run() {
  local out=$1
  shift
  local status=0
  timeout -k 5 280 "$host" "$bundle" "$@" > "$out" 2>&1 || status=$?
  grep -q 'editor: no X display' "$out" && { echo "editor: no X display"; exit 0; }
  [ "$status" -eq 124 ] && { tail -n 30 "$out" >&2; fail "$out: the host did not end within 280 s"; }
  [ "$status" -eq 0 ] || { tail -n 30 "$out" >&2; fail "$out: the host's commands failed (status $status): the plug-in did not show a turn, or the panel or the synthesizer left the knob's value"; }
  return 0
}
run jumps.txt "${learn[@]}" "${jumps[@]}" close-editor "${closed[@]}"
run first.txt "${learn[@]}" "${first[@]}"
run shut.txt "${learn[@]}" "${shut[@]}"
echo "keyboard_learned_knob_jumps: the panel and the synthesizer followed the knob's jumps alike"
