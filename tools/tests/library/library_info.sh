#!/usr/bin/env bash
# The library page's info panel follows the loaded preset, end to end, over two user presets that
# differ in every field the panel shows: "Glow Pad" (bank Pads, type Pad / Warm Pad, designer
# Pad Maker, comment "Soft and slow.") and "My Lead1" (bank Mine, type Bass / Plucked Bass,
# designer Korvane, comment "Squelchy line; turn the resonance."). The page's User button
# lists the two, Glow Pad in row 0 and My Lead1 in row 1.
# Glow Pad is loaded, then My Lead1 by each path: a double click on its row, the toolbar's Next
# button, and a host state saved with it. After each load the list's current row is the loaded
# preset's, and the panel (name, bank, type, designer and comment) shows what a click on that row
# shows: the loaded preset's own fields, not those of the preset loaded before.
# Usage: library_info.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "My Lead1" Mine 0.5
seed "Glow Pad" Pads 0.125
sed -i -e "s|7 Korvane|9 Pad Maker|" -e "s|34 Squelchy line; turn the resonance.|14 Soft and slow.|" \
  -e "s|7 Subtype 12 Plucked Bass 4 Type 4 Bass|7 Subtype 8 Warm Pad 4 Type 3 Pad|" "$user/Pads/Glow Pad"
# Saved by the user, as Save As writes them: not factory presets.
sed -i "s|7 Unknown 0 0 0 0 1 0 |7 Unknown 0 0 0 0 0 0 |" "$user/Pads/Glow Pad" "$user/Mine/My Lead1"

cd "$work"
# Window pixels: the header's Library button at (644, 20), the toolbar's Next button at (279, 20);
# on the page the User button at (665, 68); row k of the list is centred at y = 387 + 24k, drawn
# on the selection colour (4A505C) when it is the current row (the background, or the hover
# colour under the pointer, otherwise). The panel's name, bank, type, designer and comment fields lie in (840, 118, 324, 280).
# The page's search field (100, 68) is 323740 once the page shows; a row's lower edge (500, 397 +
# 24k) is drawn in a colour of its own, the list's background (262A31) below the last row.
panel=840,118,324,280
current() { # row k is the current one, the other is not
  echo "expect-pixel 700,$((387 + 24 * $1))=4A505C expect-not-pixel 700,$((387 + 24 * (1 - $1)))=4A505C"
}
# The panel as a click on row k shows it, written to the file, then compared with the shown one.
# A click on the other row first moves the selection, so that the click on row k is seen to be
# taken (the selection back on row k) before the picture.
# A click on the row double-clicked last, within 399 ms of it, is a double click again (it loads
# that row): where the other row is the one double-clicked last, row k is clicked first.
same_as_clicked() { # shown.png row reference.png [after-other]
  local first=""
  [ "${4:-}" = after-other ] && first="click 700,$((387 + 24 * $2)) $(current $2)"
  echo "$first click 700,$((387 + 24 * (1 - $2))) $(current $((1 - $2))) click 700,$((387 + 24 * $2)) $(current $2)" \
    "editor $3 expect-same $1 $3 $panel"
}
# The User button lists the two user presets: a second row and no third one (the library's first
# scan may take a while).
open_user=(click 644,20 expect-pixel 100,68=323740 click 665,68 expect-not-pixel 500,421=262A31 expect-pixel 500,445=262A31)
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_user[@]}" \
  double-click 100,387 $(current 0) mark-screen \
  double-click 100,411 $(current 1) expect-changed $panel editor by-click.png \
  $(same_as_clicked by-click.png 1 by-click-ref.png) \
  double-click 100,387 $(current 0) mark-screen \
  click 279,20 $(current 1) expect-changed $panel editor by-next.png $(same_as_clicked by-next.png 1 by-next-ref.png after-other) \
  save lead.state \
  close-editor
# A new host loads Glow Pad, then the state saved with My Lead1.
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_user[@]}" \
  mark-screen double-click 100,387 $(current 0) expect-changed $panel editor glow.png \
  expect-different glow.png by-click-ref.png $panel \
  mark-screen load lead.state $(current 1) expect-changed $panel editor by-state.png \
  $(same_as_clicked by-state.png 1 by-state-ref.png after-other) \
  close-editor

# The panel's edits of My Lead1 reach its file, its database row and the list: the designer (its
# box at (1000, 281), Return ends the edit), the comment ((1000, 358), ended by a click on the
# panel's title at (900, 65)), the bank (Pads, from the menu of the bank's button at (1149, 181))
# and the name ((1000, 131), Return: the edit ends, no row is loaded). The name's box is clicked
# once as the user comes back from another window (focus-away) while the header's Library button
# holds the keyboard (the page closed and opened again by it): the click gives the box the keys,
# and Return ends its edit rather than pressing that button. The list shows the renamed preset in
# row 1, current; the panel then shows what a click on that row shows.
# Then its characteristics and type: the preset's own chips (Acid, Bright, Techno at y = 435) and
# below them the sets of every known characteristic, four a row: first those the library's presets
# use, by name (Styles: Acid, Bizarre, Bright, ...), then the rest of the vocabulary. A click on the
# chip Techno (965, 435) takes it away, a click on Acid in the Styles set (878, 552) too, and one on
# Bizarre (960, 552) adds it. The type's menu (its button at (1149, 231)) chooses the subtype Warm
# Pad of Pad (Glow Pad's); the list's TYPE cell of the row, (320, 399, 160, 24), changes with it.
# The panel then shows what a click on the row shows, but for the type's box, which keeps the
# look of the menu's choice. Each edit is waited for in the preset's file; a chip's face is E8A33D
# while the preset has its characteristic (Techno among the Genres at (1100, 646), Acid and
# Bizarre among the Styles at (860, 546) and (940, 546)), 2D323B while it has not.
type_cell=320,399,160,24
lead1="$user/Mine/My Lead1"
lead2="$user/Pads/My Lead2"
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_user[@]}" \
  double-click 100,411 $(current 1) \
  click 1000,281 key End type " Two" key return expect-file-line "$lead1" "Korvane Two" \
  click 1000,358 key ctrl+End type " Again." click 900,65 expect-file-line "$lead1" "turn the resonance. Again." \
  menu-item Pads click 1149,181 expect-file-line "$user/Pads/My Lead1" "Again" \
  click 644,20 expect-not-pixel 100,68=323740 click 644,20 expect-pixel 100,68=323740 \
  focus-away click 1000,131 key ctrl+a type "My Lead2" key return expect-file-line "$lead2" "My Lead2" \
  $(current 1) editor edited.png $(same_as_clicked edited.png 1 edited-ref.png) \
  click 965,435 expect-pixel 1100,646=2D323B click 878,552 expect-pixel 860,546=2D323B \
  click 960,552 expect-pixel 940,546=E8A33D expect-file-line "$lead2" "Styles,Bizarre[|]Bright;" \
  mark-screen menu-item "Pad|Warm Pad" click 1149,231 expect-changed $type_cell \
  expect-file-line "$lead2" "Subtype 8 Warm Pad 4 Type 3 Pad" pointer-move 900,65 \
  $(current 1) editor typed.png expect-different edited.png typed.png $type_cell \
  click 700,387 $(current 0) click 700,411 $(current 1) editor typed-ref.png \
  expect-same typed.png typed-ref.png 840,118,324,80 expect-same typed.png typed-ref.png 840,255,324,200 \
  close-editor
edited="$user/Pads/My Lead2"
[ -f "$edited" ] || fail "no file at $edited: $(find "$user" -type f | tr '\n' ' ')"
[ ! -e "$user/Mine/My Lead1" ] || fail "the old file of the renamed preset is still there"
head=$(head -c 600 "$edited" | tr -d '\0')
for field in "8 My Lead2 4 Pads" "11 Korvane Two" "41 Squelchy line; turn the resonance. Again." \
  "Styles,Bizarre|Bright;" "7 Subtype 8 Warm Pad 4 Type 3 Pad"; do
  case $head in *"$field"*) ;; *) fail "the edited file lacks '$field': $head" ;; esac
done
row=$(sqlite3 "$presets/db.db3" "SELECT pi.name, p.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack
  WHERE pi.file_path LIKE '%/User/Pads/My Lead2'")
[ "$row" = "My Lead2|Pads" ] || fail "the database row of the edited preset: '$row'"
case $head in *Techno* | *Acid*) fail "a characteristic taken away is still in the file: $head" ;; esac
traits=$(sqlite3 "$presets/db.db3" "SELECT group_concat(name, ',') FROM (SELECT c.name FROM Preset_Characteristics pc
  JOIN Characteristics c ON c.key_id = pc.characteristic_key JOIN Preset_Id pi ON pi.key_id = pc.preset_key
  WHERE pi.file_path LIKE '%/User/Pads/My Lead2' ORDER BY c.name)")
[ "$traits" = "Bizarre,Bright" ] || fail "the characteristics of the edited preset in the database: '$traits'"
kind=$(sqlite3 "$presets/db.db3" "SELECT t.name || '/' || st.name FROM Preset_Id pi JOIN Types_V2 t ON t.key_id = pi.type_v2
  JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 WHERE pi.file_path LIKE '%/User/Pads/My Lead2'")
[ "$kind" = "Pad/Warm Pad" ] || fail "the type of the edited preset in the database: '$kind'"
# A like follows the loaded preset whichever heart gives it: Ctrl+L in the list on Glow Pad's row
# (row 0, double-clicked: loaded) fills its heart in the list (52, 384, E8A33D) and turns the
# toolbar's heart on (its face at (528, 12) takes the accent colour); a click on the toolbar's heart
# (536, 19) takes the like back from the list's heart.
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_user[@]}" \
  double-click 100,387 $(current 0) expect-not-pixel 528,12=E8A33D key ctrl+l expect-pixel 52,384=E8A33D \
  expect-pixel 528,12=E8A33D editor liked.png \
  click 536,19 expect-not-pixel 528,12=E8A33D expect-not-pixel 52,384=E8A33D editor unliked.png \
  close-editor
liked=$(sqlite3 "$presets/db.db3" "SELECT COUNT(*) FROM Preset_Id WHERE favorite = 1")
[ "$liked" = 0 ] || fail "$liked liked presets after the toolbar's heart took the like back"
echo "library_info: the panel and the current row followed the loads by double click, Next and host state;" \
  "its edits (name, bank, designer, comment, characteristics, type) reached the file, the database and the list;" \
  "a like followed the loaded preset from the list's heart to the toolbar's and back"
