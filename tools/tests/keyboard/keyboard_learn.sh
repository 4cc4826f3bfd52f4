#!/usr/bin/env bash
# A control learns the controller keyboard's knob, end to end: with the MIDI page open (learn
# on), VCO 1 Crs clicked gets its row waiting for a controller; knob 1 of the keyboard turned
# (controller 74) fills the row (its "Max" cell shows the range) and the knob takes the assigned
# colour. The keyboard's blocks run where a host's audio thread runs them, so the host goes on
# answering while the plug-in takes the learnt controller.
# Usage: keyboard_learn.sh <test host> <bundle> <work folder> (run by with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels as in midi_page.sh: the header's MIDI button (816, 20); VCO 1 Crs's knob (45, 98),
# learn colour 5B2E8F, assigned 96181D. The keyboard's configuration ("Clavix") fills the list,
# scrolled to its end: the clicked control's row is the last, at y 897 (4A505C while selected),
# its "CC" cell (430 to 480) and its "Max" cell (995 to 1165) empty of white text until the
# controller has come.
status=0
timeout -k 5 150 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 \
  click 816,20 expect-pixel 45,98=5B2E8F \
  click 45,98 expect-pixel 700,897=4A505C editor waiting.png kbd "knob 1 40" \
  expect-text 430,889,50,16 10 expect-text 995,889,170,16 30 expect-pixel 45,98=96181D editor learned.png \
  close-editor > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { cat run.txt >&2; fail "the host did not end within 150 s (hung learning the keyboard's knob)"; }
[ "$status" -eq 0 ] || { cat run.txt >&2; fail "the host's commands failed (status $status)"; }
echo "keyboard_learn: VCO 1 Crs learnt the keyboard's knob 1"
