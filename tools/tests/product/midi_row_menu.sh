#!/usr/bin/env bash
# A learnt row's right-click menu and where the assignment is kept, end to end, as docs/midi.md tells
# it: with the header's "MIDI" learn on, VCO 1 PW clicked and controller 20 played, a right click
# on the new row and "Relative" chosen in its menu (the second item, from the keys) make the
# controller step the parameter: 65 one step of 1/127 up from where it stands, 63 one step back.
# The host's session keeps the assignment (its saved state, loaded in the next process, steps again);
# the configuration file does not until it is saved: the first process ends without a save and the
# file holds no controller 20, and the next process's own instance ignores the controller until the
# state is loaded. Saved with "Save Current Config As..." under "Steps", the file holds controller 20
# as relative; chosen with "Set User Config As Default", "Steps" is what a third process's new
# instance starts with.
# Usage: midi_row_menu.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels as in midi_page.sh: the welcome question's box (600, 420) and its "No" (636, 502);
# the header's MIDI button (816, 20); VCO 1 PW's knob (219, 98): learn colour 5B2E8F, assigned
# 96181D; "Configs" (563, 631); the list's rows from y 683, 24 high: the factory "Generic" has
# three, so a learnt controller's row is the fourth (700, 767), selected (4A505C); the save form's
# name field (640, 760) shows 2D323B, its "Ok" is (874, 811).
export XDG_DATA_HOME="$work/data"
config="$work/data/Korvane/MIDI/plugin.prefmidi.xml"
one_step="VCO_1_Pulse_Width=0.5070:0.5088"
centre="VCO_1_Pulse_Width=0.4995:0.5005"
"$host" "$bundle" editor open.png click-if-pixel 600,420=262A31/1B1D22 636,502 \
  click 816,20 expect-pixel 219,98=5B2E8F \
  click 219,98 cc 1,20,100 expect-pixel 219,98=96181D expect-pixel 700,767=4A505C editor learned.png \
  right-drag 700,767 0,0 expect-popup key down key down key return expect-no-popup \
  set VCO_1_Pulse_Width=0.5 cc 1,20,65 expect-between "$one_step" cc 1,20,63 expect-between "$centre" \
  save state.bin close-editor > first.txt 2>&1 || { cat first.txt >&2; fail "the first host's commands failed (no relative steps after the row's menu?)"; }
grep -q 'editor: no X display' first.txt && { echo "editor: no X display"; exit 0; }
if [ -f "$config" ] && grep -q 'controller="20"' "$config"; then
  fail "an unsaved learn reached the configuration file: $(cat "$config")"
fi
# The next process: its instance has no assignment of controller 20 until the state comes.
"$host" "$bundle" cc 1,20,65 sync expect VCO_1_Pulse_Width=0.5 \
  load state.bin sync cc 1,20,65 expect-between "$one_step" cc 1,20,63 expect-between "$centre" \
  editor restored.png click 816,20 expect-pixel 219,98=96181D \
  click 563,631 expect-popup key down key return expect-no-popup expect-pixel 640,760=2D323B \
  type Steps click 874,811 expect-not-pixel 640,760=2D323B \
  click 563,631 expect-popup key down key down key down key return expect-no-popup \
  close-editor > second.txt 2>&1 || { cat second.txt >&2; fail "the second host's commands failed (the session lost the assignment?)"; }
steps=$(sed -n '/<midiconfig name="Steps" factory="0">/,/<\/midiconfig>/p' "$config")
echo "$steps" | grep -q '<assignment controller="20" paramid="4" isrelative="1" channel="0"/>' \
  || fail "\"Steps\" lacks controller 20 as relative: $(cat "$config")"
grep -q '<defaultconfiglayout layout="Generic" config="Steps"/>' "$config" \
  || fail "\"Steps\" is not the default configuration: $(cat "$config")"
# A new instance, without any state, starts with "Steps".
"$host" "$bundle" cc 1,20,65 expect-between "$one_step" > third.txt 2>&1 \
  || { cat third.txt >&2; fail "a new instance did not start with the default configuration \"Steps\""; }
echo "midi_row_menu: the row's menu made controller 20 relative; the session kept it, the file only once saved; the default configuration reached a new instance"
