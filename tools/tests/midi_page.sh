#!/usr/bin/env bash
# The editor's MIDI page, end to end: the header's "MIDI" button opens the page on the right half
# and turns MIDI learn on (every learnable control takes the learn colour); the list shows the
# factory "Generic" configuration (controllers 1, 71 and 74). "Assign From List" and the first
# parameter of its chooser ("Hold") give a fourth row waiting for its controller ("-", "-",
# "Hold"); controller 74 on channel 1 from the host then moves to it: the row shows "1", "74" and
# the Hold control the assigned colour, the row that held 74 stays blanked. The "Max" cell dragged down to about a half is kept in the
# configuration saved by "Save Current Config As..." under the name "Mine", which the user file
# then holds with controller 74 and its range; saved again as "Half", and after the editor was
# reopened a second parameter learns controller 75, both rows selected with Ctrl+A are deleted
# together, and "Save Current Config" leaves "Half" without any assignment.
# Usage: midi_page.sh <test host> <bundle> <work folder>
set -euo pipefail
host=$1
bundle=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "midi_page: $*" >&2; exit 1; }
# Window pixels: the header's MIDI button at (816, 20); on the page "Configs" at (663, 97) and
# "Assign From List" at (1089, 97); the list's first row from y 155 (its background 4A505C while
# selected, the page's 262A31 without a row), 24 high: the fourth's "Max" cell at (1066, 239); the save form's name
# field at (888, 443), its "Ok" at (1028, 493). The Hold control (366, 464) shows 2D323B, in learn mode 5B2E8E, assigned
# 95191D. The chooser's first item is Hold, its second another parameter.
config="$work/data/Korvane/MIDI/plugin.prefmidi.xml"
XDG_DATA_HOME="$work/data" "$host" "$bundle" wait 2000 \
  editor before.png expect-pixel 380,474=2D323B \
  click 816,20 wait 1500 editor page.png expect-pixel 380,474=5B2E8E expect-pixel 800,239=262A31 \
  click 1089,97 wait 1000 key down key return wait 800 editor waiting.png expect-pixel 800,239=4A505C \
  cc 1,74,100 wait 800 editor learned.png expect-pixel 380,474=95191D \
  drag 1066,239 0,50 wait 500 \
  click 663,97 wait 800 key down key return wait 1000 editor save-form.png \
  click 888,443 key ctrl+a type Mine click 1028,493 wait 1000 editor saved.png \
  click 663,97 wait 800 key down key return wait 1000 click 888,443 key ctrl+a type Half click 1028,493 wait 1000 \
  close-editor wait 300 editor reopened.png click 816,20 wait 1500 \
  click 1089,97 wait 1000 key down key down key return wait 800 cc 1,75,100 wait 800 editor two-rows.png \
  click 850,167 key ctrl+a key Delete wait 800 editor deleted.png expect-pixel 800,167=262A31 expect-pixel 800,191=262A31 \
  click 663,97 wait 800 key down key down key return wait 1000 \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ -s learned.png ] || fail "no screenshot of the learned assignment"
# The list readable: the first row's Control cell stands out from the page.
. "$(dirname "$0")/contrast.sh"
readable page.png "the Control column" 748 160 120 16
[ -s "$config" ] || fail "no user configuration file $config"
# "Mine": controller 74 on channel index 0 with its upper end at 63 or 64 of 127 (a half).
mine=$(sed -n '/<midiconfig name="Mine" factory="0">/,/<\/midiconfig>/p' "$config")
echo "$mine" | grep -Eq '<assignment controller="74" [^>]*max="0\.(496063|503937)" channel="0"' \
  || fail "\"Mine\" lacks controller 74 with half its range: $(cat "$config")"
grep -q '<midiconfig name="Half" factory="0"/>' "$config" || fail "deleted rows left assignments in \"Half\": $(cat "$config")"
echo "midi_page: learned, range kept in \"Mine\", two rows deleted together from \"Half\""
