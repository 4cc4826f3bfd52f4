#!/bin/bash
# What a DAW track's MIDI does beside the synthesizer, end to end (run under with_simulator.sh):
# the plug-in edits the synthesizer's sound and does not play it. A plug-in host's instance
# connects; the notes of its track (note on and off of middle C, channel 1) never reach the
# synthesizer, while a parameter edit of the host does (Steiner Cutoff, NRPN 24).
# Usage: track_notes.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Places at 100 %: Connect (1128, 20); the welcome question's box (600, 420) while it shows and its
# "No" (636, 502). NRPN 24's number on its way: "B0 62 18" (LSB 24); the host's edit goes out
# with the blocks it runs.
XDG_DATA_HOME="$work/data" "$host" "$bundle" editor open.png click-if-pixel 600,420=262A31/1B1D22 636,502 \
  sim-mark click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" \
  sim-mark note 1,60,100 process 8 note 1,60,0 process 8 sim-silent "IN  [89]. " \
  set Steiner_Cutoff=0.3 process 8 sim-log "IN  B0 62 18" close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
echo "track_notes: the track's notes stay in the host, its parameter edits reach the synthesizer"
