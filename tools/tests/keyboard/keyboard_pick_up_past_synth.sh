#!/usr/bin/env bash
# A learnt keyboard knob picks its parameter up again after the synthesizer's own knob moved it,
# under the pick-up modes Hook and Scale, end to end, as a new user does it: a first host run
# writes the user's plugin.pref.xml, whose MIDITakeOverMode line is then set (0.5 Hook, 1 Scale)
# with the host closed, as the README says. In the next run, beside the synthesizer and the
# "Clavix mk3" keyboard (its MIDI handed to the instance by the host), on the Init sound (VCO 1
# Pulse Width at its bottom, Morph 0: the panel's value is layer A's), Connect, the header's MIDI
# button (learn on), VCO 1 PW clicked and knob 1 (controller 74) turned to 10 learn the knob, and
# MIDI again ends the learn. The knob turned to 0 meets the width (caught) and to 40 drives it.
# Then the synthesizer's own knob sets the width (its NRPN 3) to 70/127: the panel follows. The
# knob turned to 0 (away from the width: it only tells where the knob stands) leaves it there,
# and turned straight on to 110, past 70, catches it: the width follows on the panel and in the
# synthesizer. The same downwards: the synthesizer's knob sets 30, the knob goes to 127 (nothing
# moves) and straight on to 10, past 30, and the width follows; then both as throws (both ends
# sent at once). A knob resting where it drove the width, sent there again after the
# synthesizer's change, is the last case, where Hook and Scale differ (below). A turn that moves
# the width is awaited on the keyboard's screen (the plug-in's pop-up); one that moves nothing in
# the controller's log. Runs: Hook with the editor open, Hook with it closed after the learn,
# Scale. (A host that hands the processor no copy of a value the processor derived once left its
# pick-up on the value from before: see the hosting tests.)
# Usage: keyboard_pick_up_past_synth.sh <test host> <bundle> <work folder> (run beside a
# simulator and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
logging_copy "$bundle" "midi info" "parameters info"
bundle=$copy
prefs="${XDG_CONFIG_HOME:-$HOME/.config}/Quartonyx Connect/plugin.pref.xml"
# turn <knob position> <width position>: the knob turned there; once the keyboard shows the turn,
# the host's value and the synthesizer's word of layer A are awaited at the width's position.
turn() {
  printf '%s\n' kbd mark kbd "knob 1 $1" kbd-screen "frames.cmd29=1"
  at_position 3 VCO_1_Pulse_Width "$2"
}
# away <knob position> <width position>: the knob turned there, away from the width, which does
# not move (nor is the turn shown). The host hands the controller the turn from inside the block
# that carries it to the processor: once the controller's log has it, and then two pings of the
# plug-in's (sent after whatever that block gave the synthesizer), the host's value and the
# synthesizer's word are still at the width's position.
away() {
  printf '%s\n' file-mark "$log" kbd "knob 1 $1" \
    expect-file-line "$log" "MidiAssignment Parameter: midi cc 74 chan 0 val $(awk -v p="$1" 'BEGIN { printf "%g", p / 127 }')\$" \
    sim-sync
  at_position 3 VCO_1_Pulse_Width "$2"
}
# synth <position>: the synthesizer's own knob turns the width there; the panel awaited there.
synth() {
  printf '%s\n' sim "knob 3 $(( ($1 * 16383 + 63) / 127 ))"
  at_position 3 VCO_1_Pulse_Width "$1"
}
# Window pixels as in keyboard_learn_none.sh: the welcome question's box (600, 420) and its "No"
# (636, 502); Connect (1128, 20); the header's MIDI button (816, 20); VCO 1 PW's knob (218, 97),
# learn colour 5B2E8F, assigned 96181D.
learn=(editor open.png click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}"
  set VCO_1_Pulse_Width=0 expect-between VCO_1_Pulse_Width=0:0.0005 sim-hold 3=0:1 20
  click 816,20 expect-pixel 218,97=5B2E8F click 218,97 kbd "knob 1 10" expect-pixel 218,97=96181D
  editor learned.png expect-between VCO_1_Pulse_Width=0:0.0005 click 816,20 expect-not-pixel 218,97=96181D)
# throw <from> <to> <width position> <shown>: the knob thrown from one end of its way to the other
# in one gesture (both positions in one block); once the keyboard has shown that many turns, the
# values awaited. The end the throw starts from lies away from the width: under Hook that turn
# waits (nothing shown); under Scale the knob's position is known (the synthesizer's change let the
# width go, it did not restart the pick-up), and a turn onto the knob's end has no room left to
# bring the width along: the width stays, and the turn is shown, as every Scale turn is.
throw() {
  printf '%s\n' kbd mark kbd "knob 1 $1" kbd "knob 1 $2" kbd-screen "frames.cmd29=$4"
  at_position 3 VCO_1_Pulse_Width "$3"
}
# The moves of every run: caught at the width's bottom, then driven to 40; the synthesizer's knob
# sets 70, the knob goes away to 0 and past it to 110; the synthesizer's knob sets 30, the knob
# goes away to 127 and past it to 10; the same as throws (both ends in one gesture).
# moves <turns shown by a throw>
moves() {
  turn 0 0; turn 40 40; synth 70; away 0 70; turn 110 110; synth 30; away 127 30; turn 10 10
  synth 64; throw 0 110 110 "$1"; synth 30; throw 127 10 10 "$1"
}
mapfile -t hook_moves < <(moves 1)
mapfile -t scale_moves < <(moves 2)
# The knob left at the width's bottom, where it drives it, and the synthesizer's knob sets 70: the
# knob sent at 0 again (a position written again is no move) and then turned. The synthesizer's
# change lets the width go, and the knob's position stays known: no turn is lost to a restart.
# Under Hook the 110 passes the width and catches it. Under Scale the first turn counts too: to
# 20, it scales the width up from 70 by 20/127 x 0.8 x (57/127) / (107/127) (78.52/127, 0.6183),
# and the 110 then passes it and catches it.
mapfile -t resting < <(turn 0 0; synth 70; away 0 70)
mapfile -t hook_rest < <(turn 110 110)
mapfile -t scale_rest < <(printf '%s\n' kbd mark kbd "knob 1 20" kbd-screen "frames.cmd29=1" \
  expect-between VCO_1_Pulse_Width=0.6173:0.6193 sim-hold 3=10113:10146 20; turn 110 110)
timeout -k 5 100 "$host" "$bundle" editor first.png click-if-pixel 600,420=262A31/1B1D22 636,502 \
  close-editor > first.txt 2>&1 || { tail -n 30 first.txt >&2; fail "the first host run failed"; }
grep -q 'editor: no X display' first.txt && { echo "editor: no X display"; exit 0; }
grep -q '<param name="MIDITakeOverMode" value=' "$prefs" || fail "plugin.pref.xml has no MIDITakeOverMode line"
# run <name> <MIDITakeOverMode value> <after the learn> <moves> <rest of the moves>: one host run
# under that mode, learnt as above; the editor stays open or is closed after the learn.
run() {
  local name=$1 value=$2 after=$3
  local -n common=$4 rest=$5
  sed -i "s|<param name=\"MIDITakeOverMode\" value=\"[^\"]*\"|<param name=\"MIDITakeOverMode\" value=\"$value\"|" "$prefs"
  grep -q "<param name=\"MIDITakeOverMode\" value=\"$value\"" "$prefs" || fail "$name: the pick-up mode was not set"
  local status=0
  timeout -k 5 200 "$host" "$bundle" "${learn[@]}" $after "${common[@]}" "${resting[@]}" "${rest[@]}" \
    > "$name.txt" 2>&1 || status=$?
  cp "$log" "$name.log"
  [ "$status" -eq 124 ] && { tail -n 30 "$name.txt" >&2; fail "$name: the host did not end within 200 s"; }
  [ "$status" -eq 0 ] || { tail -n 30 "$name.txt" >&2; fail "$name: the host's commands failed (status $status): the knob did not pick VCO 1 PW up past the synthesizer's value, or moved it before"; }
  return 0
}
run hook 0.500000 sync hook_moves hook_rest
run hook-closed 0.500000 close-editor hook_moves hook_rest
run scale 1.000000 sync scale_moves scale_rest
echo "keyboard_pick_up_past_synth: under Hook and Scale the knob picked VCO 1 PW up past the synthesizer's own changes"
