#!/usr/bin/env bash
# The editor's MIDI page, end to end: the header's "MIDI" button opens the page over the
# modulation matrix and turns MIDI learn on (every learnable control takes the learn colour); the list shows the
# factory "Generic" configuration (controllers 71, 74 and 76). "Assign From List" and the first
# parameter of its chooser ("Hold") give a fourth row waiting for its controller ("-", "-",
# "Hold"); controller 74 on channel 1 from the host then moves to it: the row shows "1", "74" and
# the Hold control the assigned colour, the row that held 74 stays blanked. The "Max" cell dragged down to about a half is kept in the
# configuration saved by "Save Current Config As..." under the name "Mine" (typed as soon as the
# form shows: its name holds the keyboard, the current name selected), which the user file then
# holds with controller 74 and its range; saved again as "Half" (an empty name refused first, the
# "Name" label telling so, the next name typed at once), and after the editor was
# reopened a second parameter learns controller 75, both rows selected with Ctrl+A are deleted
# together, and "Save Current Config" leaves "Half" without any assignment. Then the click path
# (a control clicked, then a controller played) on both halves of the panel, and the
# configurations chosen from the toolbar's menu (below).
# Usage: midi_page.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels: the header's MIDI button at (816, 20); on the page (over the modulation matrix)
# "Configs" at (563, 631) and "Assign From List" at (1093, 631); the list's first row from y 683
# (its background 4A505C while selected, the page's 262A31 without a row), 24 high: the fourth's
# "Max" cell at (1000, 767); the save form's name field at (734, 762), its "Ok" at (874, 811), its
# "Name" label at (550, 726) 368 by 18. The
# Hold control (366, 464) shows 2D323B, in learn mode 5B2E8E, assigned 95191D. The chooser's first
# item is Hold, its second another parameter.
config="$work/data/Korvane/MIDI/plugin.prefmidi.xml"
# "Configs", its first item ("Save Current Config As...") from the keys, and the form's name field
# (2D323B) showing over the list.
save_as=(click 563,631 expect-popup key down key return expect-no-popup expect-pixel 640,760=2D323B)
XDG_DATA_HOME="$work/data" "$host" "$bundle" expect-pixel 380,474=2D323B editor before.png \
  click 816,20 expect-pixel 380,474=5B2E8E expect-pixel 700,767=262A31 expect-pixel 350,695=CDCFD3 editor page.png \
  click 1093,631 expect-popup key down key return expect-no-popup expect-pixel 700,767=4A505C editor waiting.png \
  cc 1,74,100 expect-pixel 380,474=95191D editor learned.png \
  mark-screen drag 1000,767 0,50 expect-changed 980,757,150,20 \
  "${save_as[@]}" type Mine editor save-form.png click 874,811 expect-not-pixel 640,760=2D323B editor saved.png \
  "${save_as[@]}" key ctrl+a key Delete mark-screen click 874,811 expect-changed 550,726,368,18 \
  type Half click 874,811 expect-not-pixel 640,760=2D323B \
  close-editor expect-pixel 380,474=2D323B editor reopened.png click 816,20 expect-pixel 380,474=95191D \
  click 1093,631 expect-popup key down key down key return expect-no-popup expect-pixel 700,767=4A505C \
  cc 1,75,100 expect-pixel 334,470=96181D editor two-rows.png \
  click 650,695 key ctrl+a expect-pixel 700,695=4A505C expect-pixel 700,719=4A505C \
  key Delete expect-pixel 700,695=262A31 expect-pixel 700,719=262A31 expect-pixel 380,474=5B2E8E editor deleted.png \
  click 563,631 expect-popup key down key down key return expect-no-popup \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ -s learned.png ] || fail "no screenshot of the learned assignment"
# The list readable: the first row's Control cell stands out from the page.
. "$(dirname "$0")/../lib/contrast.sh"
readable page.png "the Control column" 518 688 120 16
[ -s "$config" ] || fail "no user configuration file $config"
# "Mine": controller 74 on channel index 0 with its upper end at 63 or 64 of 127 (a half).
mine=$(sed -n '/<midiconfig name="Mine" factory="0">/,/<\/midiconfig>/p' "$config")
echo "$mine" | grep -Eq '<assignment controller="74" [^>]*max="0\.(496063|503937)" channel="0"' \
  || fail "\"Mine\" lacks controller 74 with half its range: $(cat "$config")"
grep -q '<midiconfig name="Half" factory="0"/>' "$config" || fail "deleted rows left assignments in \"Half\": $(cat "$config")"

# The click path, in a home of its own: with the page open (learn on), VCO 1 PW (knob centre
# (219, 98)), Hold, VCO 1 Crs ((45, 98)) and the Steiner Cutoff on the right ((847, 98), which the
# page once covered) are each clicked and then a controller is played (20, 21, 22, 23 on channel
# 1): each turns from the learn colour (5B2E8F) to the assigned one (96181D) and is saved under
# "Clicked" with its controller. "MIDI" turns learn off (no overlay) and on again (the page and
# the assigned colours are back). Then the menu's configurations: "Generic" (three items up from the end
# of the menu) leaves Hold in the learn colour, "Clicked" (the last item) shows it assigned again.
clicked="$work/clicked"
mkdir -p "$clicked"
cconfig="$clicked/data/Korvane/MIDI/plugin.prefmidi.xml"
# A control clicked in learn mode gets a row of its own at the end of the list, selected (4A505C),
# which waits for its controller: the n-th such row lies at y 767 + 24 (n - 1). Once the controller
# has come the row shows its range: the text of its "Max" cell (x 995 to 1165), which a waiting
# row leaves empty.
learn() { # <control> <controller> <row y>
  echo "click $1 expect-pixel 700,$3=4A505C cc 1,$2,100 expect-text 995,$(($3 - 8)),170,16 30"
}
# shellcheck disable=SC2046
XDG_DATA_HOME="$clicked/data" "$host" "$bundle" \
  click 816,20 expect-pixel 219,98=5B2E8F expect-pixel 380,474=5B2E8E expect-pixel 45,98=5B2E8F \
  $(learn 219,98 20 767) expect-pixel 219,98=96181D \
  $(learn 380,474 21 791) expect-pixel 380,474=95191D expect-pixel 219,98=96181D \
  $(learn 45,98 22 815) expect-pixel 45,98=96181D expect-pixel 380,474=95191D \
  $(learn 847,98 23 839) expect-pixel 847,98=96181D editor clicked.png \
  "${save_as[@]}" click 734,762 key ctrl+a type Clicked click 874,811 expect-not-pixel 640,760=2D323B \
  click 816,20 expect-pixel 380,474=2D323B expect-not-pixel 847,98=96181D \
  click 816,20 expect-pixel 700,880=262A31 expect-pixel 380,474=95191D \
  click 563,631 expect-popup key up key up key up key return expect-no-popup \
  expect-pixel 380,474=5B2E8E expect-pixel 219,98=5B2E8F editor generic.png \
  click 563,631 expect-popup key up key return expect-no-popup \
  expect-pixel 380,474=95191D expect-pixel 219,98=96181D expect-pixel 847,98=96181D editor clicked-again.png \
  close-editor > "$clicked/run.txt" 2>&1 || { cat "$clicked/run.txt" >&2; fail "the click path failed"; }
[ -s "$cconfig" ] || fail "no user configuration file after the click path"
mine=$(sed -n '/<midiconfig name="Clicked" factory="0">/,/<\/midiconfig>/p' "$cconfig")
# Vco1_Pw is parameter 4, Vco1_Coarse 1, Steiner_Cutoff 25, Hold an internal one (negative id).
for want in 'controller="20" paramid="4"' 'controller="21" paramid="-[0-9]+"' 'controller="22" paramid="1"' \
            'controller="23" paramid="25"'; do
  echo "$mine" | grep -Eq "<assignment $want channel=\"0\"" || fail "\"Clicked\" lacks $want: $(cat "$cconfig")"
done
# The form chosen from the Configs menu by a click, in a home of its own: the list's first row
# clicked first holds the keyboard; "Save Current Config As..." is clicked in the menu (its first
# item at (600, 690)), and "Menu" typed at once and confirmed with Return is saved: the press on
# the item takes the keyboard into the menu's window, and the editor's window, getting it back, gives
# it to the list again, after the form's name has taken it. The toolkit's menus take no click in
# their first quarter second: click-in-menu clicks again until the menu has closed.
menu="$work/menu"
mkdir -p "$menu"
mconfig="$menu/data/Korvane/MIDI/plugin.prefmidi.xml"
XDG_DATA_HOME="$menu/data" "$host" "$bundle" click 816,20 expect-pixel 380,474=5B2E8E \
  click 650,695 expect-pixel 700,695=4A505C \
  click 563,631 click-in-menu 600,690 expect-no-popup expect-pixel 640,760=2D323B \
  type Menu key return expect-not-pixel 640,760=2D323B editor menu-saved.png \
  close-editor > "$menu/run.txt" 2>&1 || { cat "$menu/run.txt" >&2; fail "the form from the menu's click failed"; }
grep -q '<midiconfig name="Menu" factory="0"' "$mconfig" \
  || fail "the name typed at once did not save \"Menu\": $(cat "$mconfig" 2>/dev/null)"
echo "midi_page: learned, range kept in \"Mine\", two rows deleted together from \"Half\"; clicked controls learnt on both halves of the panel; chosen configurations shown; a name typed at once in the form clicked in the menu saved"
