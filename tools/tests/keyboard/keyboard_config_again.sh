#!/usr/bin/env bash
# The keyboard's own configuration can be chosen again after another one, end to end: the
# instance plays the Clavix mk3, whose configuration ("Clavix") drives the Steiner Resonance with
# knob 2 (controller 71). "Generic" chosen from the MIDI page's "Configs" menu (knob 2 then drives
# the key tracking), the menu still offers "Clavix (default)", and once it is chosen again knob 2
# sets the Steiner Resonance again.
# Usage: keyboard_config_again.sh <test host> <bundle> <work folder> (run by with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels as in midi_page.sh: the welcome question's box (600, 420) and its "No" (636, 502);
# the header's MIDI button (816, 20); VCO 1 PW's knob (219, 98) in the learn colour (5B2E8F) while
# the page shows; "Configs" (563, 631), whose menu the host answers. The menu's answer that is
# not there is logged ("no enabled item").
logging_copy "$bundle" "gui notice"
export XDG_DATA_HOME="$work/data"
status=0
timeout -k 5 150 "$host" "$copy" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 \
  click 816,20 expect-pixel 219,98=5B2E8F \
  menu-item "Generic" click 563,631 expect-file-line "$log" 'answered by the test host: Generic' \
  menu-item "Clavix (default)" click 563,631 expect-file-line "$log" 'answered by the test host: Clavix|no enabled item "Clavix' \
  kbd "knob 2 60" expect-between Steiner_Resonance=0.4714:0.4734 editor again.png \
  close-editor > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 150 s"; }
if grep -q 'no enabled item "Clavix' "$log"; then
  fail "the Configs menu no longer offers the keyboard's configuration: $(grep -o 'no enabled item.*' "$log" | head -1)"
fi
[ "$status" -eq 0 ] || { tail -n 30 run.txt >&2; fail "the host's commands failed (status $status)"; }
echo "keyboard_config_again: \"Clavix\" was chosen again after \"Generic\" and knob 2 drove the Steiner Resonance again"
