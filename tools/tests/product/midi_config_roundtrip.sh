#!/usr/bin/env bash
# The MIDI page's configuration file round trip, end to end: "Hold" learns controller 74 on channel
# 1 from the host and the configuration is saved as "Mine"; "Export Current Config" writes it to
# Mine.qxmidi (the chooser answered by QNX_FILE_CHOOSER_ANSWER); the row is then deleted and "Mine"
# saved without it (the Hold control loses the assigned colour); "Import Config" reads the file
# back as "Mine_1" (the name is taken) without changing the current configuration; chosen from the
# menu's user list, "Mine_1" lists controller 74 with Hold again (the second row changes: the rows
# go by controller number), and the instance state carries it as the current configuration. A file dropped on the editor cannot be
# checked here: the X test extension drags no files.
# Usage: midi_config_roundtrip.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels as in midi_page.sh: the header's MIDI button (816, 20), "Configs" (563, 631),
# "Assign From List" (1093, 631), the list's rows from y 683, 24 high (Hold's is the fourth, at 767,
# below the blanked row of the controller's former parameter), the save
# form's name field (734, 762) and "Ok" (874, 811); the Hold control (380, 474) shows 2D323B, in
# learn mode 5B2E8E, assigned 95191D.
# The configuration menu's enabled entries, while "Mine" is current and saved: "Save Current
# Config As...", "Delete Current Config", "Set User Config As Default", "Import Config", "Export
# Current Config", then the configurations (the last one the last user configuration); while it
# has unsaved changes "Save Current Config" comes second.
exported="$work/Mine.qxmidi"
config="$work/data/Korvane/MIDI/plugin.prefmidi.xml"
# Each menu shows (expect-popup) before its keys and has gone (expect-no-popup) after them.
menu="click 563,631 expect-popup"
XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$exported" "$host" "$bundle" \
  expect-pixel 380,474=2D323B editor before.png \
  click 816,20 expect-pixel 380,474=5B2E8E \
  click 1093,631 expect-popup key down key return expect-no-popup expect-pixel 700,767=4A505C \
  cc 1,74,100 expect-pixel 380,474=95191D \
  $menu key down key return expect-no-popup expect-pixel 640,760=2D323B \
  click 734,762 key ctrl+a type Mine click 874,811 expect-not-pixel 640,760=2D323B editor saved.png \
  $menu key down key down key down key down key down key return expect-no-popup play-until "$exported" \
  click 650,767 key Delete expect-pixel 380,474=5B2E8E \
  $menu key down key down key return expect-no-popup editor changed.png \
  $menu key down key down key down key down key return expect-no-popup editor imported.png \
  expect-pixel 380,474=5B2E8E \
  mark-screen $menu key up key return expect-no-popup expect-changed 304,707,864,22 editor chosen.png \
  expect-different imported.png chosen.png 304,707,864,22 \
  save state.bin raw-state state.bin state.raw \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ -s "$exported" ] || fail "nothing exported to $exported: $(cat run.txt)"
ls -a "$work" | grep -q 'exporting' && fail "the export left its temporary file"
# The exported file: "Mine" (named after the file) with controller 74 on channel index 0.
grep -q '<midiconfig name="Mine" factory="0">' "$exported" || fail "the export is not \"Mine\": $(cat "$exported")"
grep -Eq '<assignment controller="74" [^>]*channel="0"' "$exported" || fail "the export lacks controller 74: $(cat "$exported")"
# The user file (written again when the instance ends): "Mine" without the assignment, and the
# imported "Mine_1" with it.
[ -s "$config" ] || fail "no user configuration file $config"
mine=$(sed -n '/<midiconfig name="Mine" factory="0"/,/<\/midiconfig>/p' "$config")
echo "$mine" | grep -q 'controller="74"' && fail "\"Mine\" still holds controller 74 after the change: $(cat "$config")"
imported=$(sed -n '/<midiconfig name="Mine_1" factory="0"/,/<\/midiconfig>/p' "$config")
echo "$imported" | grep -Eq '<assignment controller="74" [^>]*channel="0"' \
  || fail "the user file lacks the imported \"Mine_1\" with controller 74: $(cat "$config")"
# The state's current configuration: "Mine_1", with controller 74 as exported.
grep -aq 'name="Mine_1"' state.raw || fail "the current configuration is not the imported \"Mine_1\""
grep -aEq '<assignment controller="74" [^>]*channel="0"' state.raw || fail "the imported configuration lacks controller 74"
echo "midi_config_roundtrip: exported \"Mine\", changed, imported back as \"Mine_1\" with controller 74"
