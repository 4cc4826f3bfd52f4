#!/usr/bin/env bash
# Learning a controller is no edit of the sound, end to end: with the header's "MIDI" learn on,
# VCO 1 PW clicked and controller 20 played, the knob shows the assigned colour and the header's
# preset name reads "Init" as before, without the mark of a modified preset ("Init*"); the knob
# keeps its value (under the pick-up mode the controller has not reached it yet).
# Usage: midi_learn_unmodified.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels at 100 %: the welcome question's box (600, 420) while it shows and its "No"
# (636, 502); the header's MIDI button (816, 20); the preset name field (300, 8, 218 x 24);
# VCO 1 PW's knob at (219, 98): learn colour 5B2E8F, assigned 96181D.
XDG_DATA_HOME="$work/data" "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 editor before.png \
  click 816,20 expect-pixel 219,98=5B2E8F \
  click 219,98 cc 1,20,100 expect-pixel 219,98=96181D editor learned.png \
  expect-same before.png learned.png 300,8,218,24 expect VCO_1_Pulse_Width=0.5 \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed (the preset name changed?)"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
echo "midi_learn_unmodified: a learned controller leaves the preset unmodified"
