#!/usr/bin/env bash
# The info panel edits the presets selected together, whatever preset is loaded, end to end, over
# four user presets: "Held" (bank Other) and "Sel One", "Sel Three", "Sel Two" (bank Mine), copies
# of Acid Line (Styles Acid and Bright, Genres Techno). The page's User button lists them in that
# order, rows 0 to 3.
# - Held loaded (a double click): two characteristic clicks on the three Sel presets selected
#   together (a click on row 1, a shift-click on row 3) reach the three, which stay selected;
#   Held keeps its own characteristics.
# - Init loaded (a host without a state): the three selected together move to the bank Other
#   with the panel's bank menu, two characteristic clicks reach them and they stay selected, and
#   the panel's Delete deletes them.
# - Init loaded and nothing selected: the panel shows Init and a characteristic click changes
#   nothing.
# Usage: library_selection.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Held" Other 0.5
for name in "Sel One" "Sel Two" "Sel Three"; do seed "$name" Mine 0.5; done
# Saved by the user, as Save As writes them: not factory presets.
sed -i "s|7 Unknown 0 0 0 0 1 0 |7 Unknown 0 0 0 0 0 0 |" "$user"/*/*
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

cd "$work"
# Window pixels as in library_info.sh: the header's Library button (644, 20), the page's search
# field (100, 68) 323740 once the page shows, the User button (665, 68); row k of the list centred
# at y = 387 + 24k, on the selection colour (4A505C) while selected, its lower edge (500, 397 + 24k)
# the list's background (262A31) below the last row. The panel: the bank's menu button
# (1149, 181), Delete (900, 893); the sets of every known characteristic, four a row, those the
# library's presets use first: Styles Simple (1043, 578) and Soft (1125, 578), Genres Ambient
# (878, 652) and Pop (960, 652). The question of the Delete button is answered by its Ok (731, 493).
open_user=(click 644,20 expect-pixel 100,68=323740 click 665,68 expect-not-pixel 500,469=262A31
  expect-pixel 500,493=262A31)
select_three=(click 700,411 hold shift click 700,459 release shift)
three_selected=(expect-not-pixel 700,387=4A505C expect-pixel 700,411=4A505C expect-pixel 700,435=4A505C
  expect-pixel 700,459=4A505C)
in_every() { # folder pattern: the expect-file-line checks of the three Sel presets in that bank
  for name in "Sel One" "Sel Two" "Sel Three"; do
    printf '%s\0%s\0%s\0' expect-file-line "$user/$1/$name" "$2"
  done
}
held=$(head -c 600 "$user/Other/Held" | tr -d '\0')
mapfile -d '' -t soft < <(in_every Mine "Styles,Acid[|]Bright[|]Soft;")
mapfile -d '' -t pop < <(in_every Mine "Genres,Pop[|]Techno;")
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_user[@]}" double-click 700,387 expect-pixel 700,387=4A505C "${select_three[@]}" "${three_selected[@]}" \
  click 1125,578 "${soft[@]}" "${three_selected[@]}" \
  click 960,652 "${pop[@]}" "${three_selected[@]}" editor held-edited.png \
  close-editor > held.out 2>&1 || { cat held.out >&2; fail "with Held loaded, the selection was not edited"; }
[ "$(head -c 600 "$user/Other/Held" | tr -d '\0')" = "$held" ] || fail "Held was edited: $(head -c 600 "$user/Other/Held")"

mapfile -d '' -t moved < <(in_every Other "Sel [OTw][a-z]+ 5 Other")
mapfile -d '' -t simple < <(in_every Other "Styles,Acid[|]Bright[|]Simple[|]Soft;")
mapfile -d '' -t ambient < <(in_every Other "Genres,Ambient[|]Pop[|]Techno;")
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_user[@]}" "${select_three[@]}" "${three_selected[@]}" \
  menu-item Other click 1149,181 "${moved[@]}" "${three_selected[@]}" \
  click 1043,578 "${simple[@]}" "${three_selected[@]}" \
  click 878,652 "${ambient[@]}" "${three_selected[@]}" editor init-edited.png \
  click 900,893 click 731,493 expect-pixel 500,421=262A31 editor deleted.png \
  close-editor > init.out 2>&1 || { cat init.out >&2; fail "with Init loaded, the selection was not edited"; }
for name in "Sel One" "Sel Two" "Sel Three"; do
  [ ! -e "$user/Mine/$name" ] || fail "$name is still in its old bank after the move"
  [ ! -e "$user/Other/$name" ] || fail "$name was not deleted by the panel's Delete"
done
[ "$(head -c 600 "$user/Other/Held" | tr -d '\0')" = "$held" ] || fail "Held was edited with Init loaded"
# Init, alone shown (nothing selected), is not edited: a click on Soft leaves its face off
# (2D323B at (1100, 572)), also once the page was closed and opened again.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 expect-pixel 100,68=323740 click 1125,578 click 644,20 expect-not-pixel 100,68=323740 click 644,20 \
  expect-pixel 100,68=323740 expect-pixel 1100,572=2D323B editor init-clicked.png \
  close-editor > init-alone.out 2>&1 || { cat init-alone.out >&2; fail "Init took a characteristic"; }
echo "library_selection: with Init or a user preset loaded, the presets selected together were moved," \
  "given characteristics by two clicks each (staying selected) and deleted from the info panel;" \
  "Init alone took no characteristic"
