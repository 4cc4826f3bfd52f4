#!/usr/bin/env bash
# The library page follows a user bank renamed or deleted from the bank's menu, end to end, over
# two user banks (Pads with Glow Pad and Haze Pad, Bass with Deep Bass) beside the 14 factory
# presets:
# - a click on the Pads bank in the banks list narrows the rows to its two presets;
# - "Export bank Pads" of the bank's menu, chosen with the arrow keys and Return and then through
#   the test host's menu answer, asks for a file each time and writes the bank's bundle there
#   (".qxbank", a ZIP file), as the settings menu's "Export | Export Bank | Pads" does;
# - the bank renamed "Pads Choir" from its menu: the bank filter holds the renamed bank (its two
#   presets are still the rows), and the files and rows moved;
# - the renamed bank deleted from its menu (its question answered Ok) while its Glow Pad is loaded
#   (a double click on its row): its filter is gone, every other preset is listed again (15 rows),
#   and its presets are neither listed nor on disk; the info panel no longer edits Glow Pad as a
#   preset of the library: its name box (840, 118, 324, 26; a click at (1000, 131)) takes no typing.
#   No row of the list is selected in Glow Pad's place (row 0, where Glow Pad was, now Acid Line's,
#   shows the list's background at (700, 387), not the selection's 4A505C), and Return in the name
#   box loads nothing: Glow Pad stays loaded (its cutoff, the toolbar's name at (296, 8, 164, 24)).
# - Acid Line selected with a click (a factory preset: the info panel shows it, its name box takes
#   no typing): a click on the name box takes the keys from the list (its ring, FFFFFF at (500, 371),
#   goes) and Return there loads nothing either.
# Usage: library_banks.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
seed "Haze Pad" Pads 0.25
seed "Deep Bass" Bass 0.875

cd "$work"
db="$presets/db.db3"
# Window pixels: the header's Library button at (644, 20); on the page the search bar at
# (200, 68), the last bank of the banks list (Pads, then Pads Choir) starting at (410, 156); row k
# of the list has its separator line (393E44) at y = 397 + 24k over the browser's background
# (262A31). The bank's menu (a right click) deletes with its first entry, renames with its
# second and exports with its third; the rename popup's text box at (700, 463) (it becomes editable a moment after the popup
# opens) and its "Ok" at (731, 505); the delete question's "Ok" at (731, 510). The last
# chip of the banks list covers (447, 147) when it reads "Pads Choir", not when it reads "Pads"
# (the browser's background, 262A31, shows there); once the bank is gone (410, 147) is background.
# (505, 58) is on the panel's MIXER title (E8A33D) while the page is closed; the popups' left
# border (E8A33D) covers (392, 460) while one shows. The banks list shows Pads once the library's
# first scan is over.
popup_shown=(expect-pixel 392,460=E8A33D)
popup_gone=(expect-not-pixel 392,460=E8A33D)
rows() { # the last row that must be there, then the first that must not
  echo "expect-pixel 500,$((397 + 24 * $1))=393E44 expect-pixel 500,$((397 + 24 * $2))=262A31"
}
# The two exports' choosers are answered in turn.
mkdir -p "$work/export"
keys_export="$work/export/Pads keys"
menu_export="$work/export/Pads menu"
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$keys_export:$menu_export" \
  "$host" "$bundle" \
  click 644,20 expect-not-pixel 505,58=E8A33D expect-not-pixel 410,147=262A31 \
  click 410,156 $(rows 1 2) editor banks-pads.png \
  right-drag 410,156 0,0 expect-popup key down key down key down key return expect-no-popup \
  expect-file-line "$keys_export.qxbank" "^PK" "${popup_gone[@]}" \
  menu-item "Export bank Pads" right-drag 410,156 0,0 \
  expect-file-line "$menu_export.qxbank" "^PK" "${popup_gone[@]}" $(rows 1 2) \
  right-drag 410,156 0,0 expect-popup key down key down key return expect-no-popup "${popup_shown[@]}" sync \
  click 700,463 key End type " Choir" click 731,505 "${popup_gone[@]}" \
  $(rows 1 2) expect-not-pixel 447,147=262A31 editor banks-renamed.png \
  double-click 100,387 expect-between Ladder_Cutoff=0.1249:0.1251 \
  right-drag 410,156 0,0 expect-popup key down key return expect-no-popup "${popup_shown[@]}" \
  editor banks-deleting.png \
  click 731,510 "${popup_gone[@]}" $(rows 14 15) expect-pixel 410,147=262A31 editor banks-deleted.png \
  expect-pixel-now 700,387=262A31 \
  click 1000,131 type X editor banks-renaming.png expect-same banks-deleted.png banks-renaming.png 840,118,324,26 \
  key return sync expect-between Ladder_Cutoff=0.1249:0.1251 editor banks-return.png \
  expect-same banks-deleted.png banks-return.png 296,8,164,24 \
  click 700,387 expect-pixel 700,387=4A505C expect-pixel 500,371=FFFFFF \
  click 1000,131 expect-not-pixel 500,371=FFFFFF key return sync expect-between Ladder_Cutoff=0.1249:0.1251 \
  editor banks-factory-return.png expect-same banks-deleted.png banks-factory-return.png 296,8,164,24 \
  close-editor
for exported in "$keys_export.qxbank" "$menu_export.qxbank"; do
  [ "$(head -c 2 "$exported")" = "PK" ] || fail "the bank's menu wrote no bundle at $exported"
done
[ ! -e "$user/Pads Choir" ] || fail "the deleted bank's folder is still there"
[ ! -e "$user/Pads" ] || fail "the renamed bank's old folder is still there"
left=$(sqlite3 "$db" "SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name LIKE 'Pads%'")
[ "$left" = 0 ] || fail "$left rows of the deleted bank are left in the database"
echo "library_banks: the bank's menu exported the bank, chosen with the keys and through the menu answer"
echo "library_banks: the page followed the rename and the deletion of a bank;" \
  "no other preset took the deleted one's row, and Return in the info panel's name box loaded nothing"
