#!/usr/bin/env bash
# The editor's library page and preset toolbar, end to end, over a library seeded with two user
# banks (Pads with four presets, Bass with one) beside the 14 factory presets: 19 rows by name.
# A legacy factory bank ("Factory", one preset "Old Line") is not listed until the settings menu's
# "Include Legacy Banks" (its last entry but one) is ticked; a new host lists it at once (the
# setting is kept) until the entry is unticked again. The hosts keep their preferences (where
# that setting is stored) in the work folder too.
# - the header's Library button shows the page (screenshot) over the panel, with every row listed;
# - typing in the search bar narrows the list once typing pauses (two rows for "Deep");
# - a click on a row selects it; Ctrl+L likes it and Ctrl+1 gives it the first tag;
# - the like outlives the host: a new host's Liked list holds that one row; Liked and User
#   combine in either order of clicks, and either one clicked off leaves the other applied;
# - a click on the Pads bank in the banks list narrows the rows to its four presets and shows its
#   chip among the active filters; a click on the chip takes the filter away again;
# - a double click on a row loads its preset (the toolbar shows its name, its values are live in
#   the host);
# - renaming the Pads bank from its menu renames its folder, its presets' rows and its image.
# Rows are counted by the separator line the list draws under every row.
# Usage: library_page.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
seed "Haze Pad" Pads 0.25
seed "Mist Pad" Pads 0.375
seed "Silk Pad" Pads 0.625
seed "Deep Bass" Bass 0.875
seed_legacy "Old Line"
# The Pads bank's image, which a rename carries to the new name (the user's bank images live in
# the user's data folder; the program data root is the installation's, read only).
images="$work/data/Korvane/Shared/images/cd8_images/packs"
mkdir -p "$images"
cp "$(dirname "$0")/../../../resources/images/morph_button_on.png" "$images/Pads.png"

cd "$work"
# Each host waits for what it looks for (a row's separator, the selection's colour, a popup's
# field), not for a time: the first scan reaches the page at the watch timer's second look, about
# 6 s after the start, and a loaded machine takes longer.
# Window pixels: the header's Library button at (644, 20). On the page: the search bar at
# (200, 68), the Liked button at (569, 68); row k is centred at y = 387 + 24k with its separator
# line (393E44) at y = 397 + 24k over the browser's background (262A31), its heart at
# (52, 384 + 24k) filled with E8A33D once liked. (905, 79) is a knob's track on the panel and the
# browser's background on the page. A key's action is done before the next input is taken: the
# tag Ctrl+1 gives has no picture, and is looked at once the host has ended.
rows() { # the last row that must be there, then the first that must not
  echo "expect-pixel 500,$((397 + 24 * $1))=393E44 expect-pixel 500,$((397 + 24 * $2))=262A31"
}
norows() { echo "expect-pixel 500,397=262A31"; }
# The settings menu (567, 20), answered by the host with its entry "Include Legacy Banks".
# Once the setting is stored the banks list shows the legacy bank "Factory" last (its chip at
# (506, 156), 2D323B) or no longer does; the list shows the change only with its next query, and
# the setting's own effect (the database, the preferences) is looked at once the host has ended.
legacy_toggle=(menu-item "Include Legacy Banks" click 567,20)
# The legacy bank's rows and the setting, as the preset database and the preferences keep them.
legacy_state() {
  local setting
  setting=$(grep -ho 'name="ShowLegacyFactoryBanks" value="[0-9.]*"' "$work"/config/*/plugin.pref.xml | grep -o '[0-9][.0-9]*' || true)
  echo "$(sqlite3 "$db" "SELECT pi.hide_in_browser FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack
    WHERE p.factory = 1 AND p.name = 'Factory'") ${setting:-none}"
}
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  expect-pixel 905,79=4A505C editor before.png \
  click 644,20 expect-pixel 905,79=262A31 expect-pixel 500,$((397 + 24 * 18))=393E44 editor library-page.png \
  click 200,68 type Deep $(rows 1 2) editor library-search.png \
  key backspace key backspace key backspace key backspace expect-pixel 500,$((397 + 24 * 18))=393E44 \
  click 100,411 expect-pixel 700,411=4A505C key ctrl+l expect-pixel 52,408=E8A33D key ctrl+1 \
  click 200,68 key ctrl+a type Old $(norows) "${legacy_toggle[@]}" expect-pixel 506,156=2D323B \
  close-editor

db="$presets/db.db3"
[ -f "$db" ] || fail "no database at $db"
[ -s library-page.png ] || fail "no screenshot of the library page"
# Every label and row readable: the filter labels show their whole word (the last letter of
# "Designers" and "Character" reaches x 78 at least, from x 20); the first row's TYPE and DESIGNER
# cells, their column titles and the info panel's first label stand out from their background;
# the buttons of the info panel's Bank and Type fields are drawn on the field's colour.
. "$(dirname "$0")/../lib/contrast.sh"
for label in "Designers 246" "Character 278"; do
  end=$(accent_end library-page.png 10 "${label##* }" 90 16)
  [ "$end" -ge 78 ] || fail "the filter label ${label% *} is cut (it ends at x $end)"
done
readable library-page.png "the TYPE column" 316 380 120 16
readable library-page.png "the DESIGNER column" 548 380 100 16
readable library-page.png "the TYPE column's title" 316 350 40 14
readable library-page.png "the info panel's label Name" 838 100 60 14
for field in "Bank 171" "Type 221"; do
  [ "$(pixel library-page.png 1137 "${field##* }")" = 2D323B ] || fail "the button of the info panel's ${field% *} field is not drawn on the field's colour"
done
liked=$(sqlite3 "$db" "SELECT name FROM Preset_Id WHERE favorite = 1 ORDER BY name" | tr '\n' ' ')
[ "$liked" = "Bell Tines " ] || fail "liked presets: '$liked', expected Bell Tines"
tagged=$(sqlite3 "$db" "SELECT p.name FROM Preset_Tags_V2 pt JOIN Preset_Id p ON p.key_id = pt.preset_key
  JOIN Tags_V2 t ON t.key_id = pt.tag_key WHERE t.idx = (SELECT MIN(idx) FROM Tags_V2)" | tr '\n' ' ')
[ "$tagged" = "Bell Tines " ] || fail "presets with the first tag: '$tagged', expected Bell Tines"
# "Include Legacy Banks" ticked: the legacy bank shown in the database, the setting kept.
[ "$(legacy_state)" = "0 1.000000" ] || fail "legacy bank and setting after ticking: '$(legacy_state)'"

# A new host: the legacy bank is listed at once (the setting outlived the host) until the entry is
# unticked; the Liked list holds the liked preset alone. Liked and User (665, 68) combine, and
# each click off leaves the other's filter applied while it stays lit: User shows the five user
# rows, User and Liked none (the liked preset is a factory one), Liked off again the five user
# rows; then Liked, User, User off: the liked row alone again.
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" expect-pixel 905,79=4A505C \
  click 644,20 expect-pixel 905,79=262A31 expect-pixel 500,$((397 + 24 * 18))=393E44 \
  click 200,68 type Old $(rows 0 1) editor library-legacy.png "${legacy_toggle[@]}" expect-pixel 506,156=262A31 \
  click 200,68 key ctrl+a key backspace expect-pixel 500,$((397 + 24 * 18))=393E44 \
  click 569,68 $(rows 0 1) editor library-liked.png \
  click 569,68 expect-pixel 500,$((397 + 24 * 18))=393E44 \
  click 665,68 $(rows 4 5) click 569,68 $(norows) click 569,68 $(rows 4 5) editor library-user.png \
  click 665,68 expect-pixel 500,$((397 + 24 * 18))=393E44 \
  click 569,68 $(rows 0 1) click 665,68 $(norows) click 665,68 $(rows 0 1) \
  close-editor
[ "$(legacy_state)" = "1 0.000000" ] || fail "legacy bank and setting after unticking: '$(legacy_state)'"
# Every shipped preset shown all along.
shown=$(sqlite3 "$db" "SELECT p.name, COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack
  WHERE p.factory = 1 AND pi.hide_in_browser = 0 GROUP BY p.name ORDER BY p.name" | tr '\n' ' ')
[ "$shown" = "Factory 3.0|10 Quartonyx 12 Factory 2.0|4 " ] || fail "shipped banks shown: '$shown'"
# A third host, once the library's scan reached the filter lists. A selected row is drawn on
# the selection colour (4A505C), which the background (262A31) is told from: a click where row k
# would be selects it only when the list has that row.
# - The Pads bank (410, 156) narrows the rows to its four presets: row 3 takes a click, row 4 is
#   not there; its chip (57, 325, the first of the active filters) brings every row back: row 18
#   takes a click.
# - A double click on row 2 loads it (the toolbar shows the loaded preset's name, screenshot).
# - The bank's menu (a right click; the host answers it with its entry "Rename bank Pads") opens
#   the name popup with the bank's name (its text box at (700, 463), drawn on 2D323B, takes a
#   click first: it becomes editable a moment after the popup opens), which gets " Choir" and
#   "Ok" (731, 505); the popup goes.
pick() { # row: click where row k is, then that row must show as selected
  echo "click 700,$((387 + 24 * $1)) expect-pixel 700,$((387 + 24 * $1))=4A505C"
}
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" expect-pixel 905,79=4A505C \
  click 644,20 expect-pixel 905,79=262A31 expect-pixel 500,$((397 + 24 * 18))=393E44 \
  click 410,156 $(rows 3 4) editor library-pack.png $(pick 3) \
  click 700,$((387 + 24 * 4)) expect-pixel 700,$((387 + 24 * 4))=262A31 \
  click 57,325 expect-pixel 500,$((397 + 24 * 18))=393E44 $(pick 18) \
  click 410,156 $(rows 3 4) double-click 100,435 expect-pixel 700,435=4A505C editor library-loaded.png \
  process 4 expect-between Ladder_Cutoff=0.3749:0.3751 expect-between Ladder_Resonance=0.7999:0.8001 \
  menu-item "Rename bank Pads" right-drag 410,156 0,0 expect-pixel 700,463=2D323B \
  sync click 700,463 key End type " Choir" editor library-renaming.png \
  click 731,505 expect-pixel 700,463=262A31 editor library-renamed.png \
  close-editor
[ -d "$user/Pads Choir" ] || fail "no renamed bank folder"
[ ! -e "$user/Pads" ] || fail "the old bank folder is still there"
moved=$(find "$user/Pads Choir" -type f | wc -l)
[ "$moved" = 4 ] || fail "the renamed bank holds $moved presets, expected 4"
rows=$(sqlite3 "$db" "SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack
  WHERE p.name = 'Pads Choir' AND pi.file_path LIKE '%/User/Pads Choir/%'")
[ "$rows" = 4 ] || fail "$rows rows in the renamed bank, expected 4"
[ -f "$images/Pads Choir.png" ] && [ ! -e "$images/Pads.png" ] || fail "the bank's image was not renamed"
echo "library_page: listed, searched, liked and tagged; the like and Include Legacy Banks outlived the host;"
echo "library_page: a bank filtered and unfiltered by its chip; a row loaded; the bank renamed with its rows and image"
