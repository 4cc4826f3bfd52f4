#!/usr/bin/env bash
# Saving a preset under a new name through the toolbar's settings menu and its save form, end to
# end, over a library seeded with one user bank (Pads) beside the factory library:
# - a seeded preset is loaded from the library page; "Save Preset As..." of the settings menu
#   opens the form, which saves it as "E2E Pad" in the new bank "MyBank": the file and its
#   database row are written;
# - a new host lists it (the library page finds it, it loads);
# - saving the same name into the same bank again asks before overwriting (the message popup
#   shows) and writes the file once confirmed; without a Sound Designer the form tells
#   "Missing information" with only "Ok", which Escape closes as "Ok" does, back to the form;
# - three quick Next clicks step three rows, wrapping after the last; a click on a column's title
#   sorts the rows the other way.
# Loads and the sort are given 2.5 s (the save form takes the identity of the preset loaded last);
# the settings
# menu, the form, the message popup and their closing are waited for by their pixels.
# Usage: preset_save.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
seed "Haze Pad" Pads 0.25
seed "Mist Pad" Pads 0.375

cd "$work"
saved="$user/MyBank/E2E Pad"
db="$presets/db.db3"
# Window pixels: the header's Library button at (644, 20) and the toolbar's settings button at
# (567, 20), its menu's "Save Preset As..." chosen (by its text: the menu takes no click in its first
# quarter second, and nothing it shows tells when that has passed). (505, 58) is on the panel's MIXER
# title (E8A33D) while the library page is closed. On
# the page: the search bar at (200, 68); row k is centred at y = 387 + 24k with its separator line
# (393E44) at y = 397 + 24k over the browser's background (262A31). The save form: the name at
# (650, 345), the bank at (600, 381), "Save" at (782, 602) (E8A33D at (800, 595), the panel's
# 262A31 once the form is closed). The message popup's "Ok" at (732, 497); (413, 412) is on its
# title (E8A33D) and on the panel's 262A31 otherwise. The toolbar's preset name lies in (300, 10,
# 210, 20); row 0 of the list in (20, 376, 780, 21). The form's Sound Designer is at (650, 453);
# the notice "Missing information" has its title's (E8A33D) at (409, 420), on the form's 262A31.
name=300,10,210,20
row0=20,376,780,21
rows() { # the last row that must be there, then the first that must not
  echo "expect-pixel 500,$((397 + 24 * $1))=393E44 expect-pixel 500,$((397 + 24 * $2))=262A31"
}
open_form=(menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D)
fill_form=(click 650,345 key ctrl+a type "E2E Pad" click 600,381 key ctrl+a type MyBank click 782,602)
saved_form=(expect-pixel 800,595=262A31)
close_page=(click 644,20 expect-pixel 505,58=E8A33D)
open_page=(click 644,20 expect-not-pixel 505,58=E8A33D)

# Glow Pad, loaded from the library page, saved as E2E Pad in the new bank MyBank.
XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_page[@]}" click 200,68 type Glow $(rows 0 1) \
  double-click 100,387 expect-between Ladder_Cutoff=0.1249:0.1251 "${close_page[@]}" \
  "${open_form[@]}" editor save-form.png "${fill_form[@]}" "${saved_form[@]}" editor saved.png \
  close-editor

[ -f "$saved" ] || fail "no file at $saved"
grep -aq "7 E2E Pad 6 MyBank" "$saved" || fail "the saved file is not named E2E Pad in MyBank"
# The form readable: its Bank field drawn on the field colour (beside the bank's name, at
# (700, 380)) like the others, its labels standing out from the form.
. "$(dirname "$0")/../lib/contrast.sh"
[ "$(pixel save-form.png 700 380)" = 2D323B ] || fail "the save form's Bank field is not drawn on the field colour"
readable save-form.png "the save form's label Bank" 356 372 60 18
rows=$(sqlite3 "$db" "SELECT COUNT(*) FROM Preset_Id p JOIN Packs k ON k.key_id = p.pack WHERE p.name = 'E2E Pad' AND k.name = 'MyBank'")
[ "$rows" -eq 1 ] || fail "$rows database rows of E2E Pad in MyBank, expected 1"
# The file's time to the nanosecond: a write afterwards shows as a later time.
first=$(stat -c %.9Y "$saved")

# A new host lists it (the only row found by "E2E") and loads it; saving the same name into the
# same bank again asks first (the message popup shows) and writes the file once confirmed.
XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_page[@]}" click 200,68 type E2E $(rows 0 1) editor listed.png \
  double-click 100,387 expect-between Ladder_Cutoff=0.1249:0.1251 "${close_page[@]}" \
  "${open_form[@]}" "${fill_form[@]}" editor overwrite.png expect-pixel 413,412=E8A33D \
  click 732,497 expect-pixel 413,412=262A31 \
  "${open_form[@]}" click 650,453 key ctrl+a key backspace "${fill_form[@]}" expect-pixel 409,420=E8A33D \
  editor missing.png key escape expect-pixel 409,420=262A31 expect-pixel-now 800,595=E8A33D \
  close-editor
[[ "$(stat -c %.9Y "$saved")" > "$first" ]] || fail "the confirmed overwrite did not write the file"
rows=$(sqlite3 "$db" "SELECT COUNT(*) FROM Preset_Id WHERE name = 'E2E Pad'")
[ "$rows" -eq 1 ] || fail "$rows database rows of E2E Pad after the overwrite, expected 1"

# Stepping and sorting, seen through the name the save form proposes (the current preset's). The
# search "Pad" lists E2E Pad, Glow Pad, Haze Pad and Mist Pad by name. From Haze Pad three Next
# clicks on the toolbar (at (279, 20)), back to back, go to Mist Pad, wrap to E2E Pad and end on
# Glow Pad (cutoff 0.125) in one load: one undo (Ctrl+Z) goes back to Haze Pad (0.25), not to
# E2E Pad (0.125 too), and Ctrl+Y forward again; Glow Pad is saved into the bank Steps. Then a click
# on the NAME column's title (at (100, 358)) turns the order round: its first row is Mist Pad,
# saved into the bank Sorted. The editor undoes by key only in the maker's standalone program: the
# test host built under that name beside it stands for it. (505, 58), the panel's MIXER title,
# takes the keyboard focus harmlessly.
# The form's name field holds the keyboard as the form shows, and a click on the bank field at once
# takes it there for good: the bank typed right after the form shows is the bank, the name stays.
save_into=("${open_form[@]}" click 600,381 key ctrl+a type)
standalone="$(dirname "$host")/Standalone Korvane"
# The name as save-form.png shows it (Glow Pad loaded) ends the steps.
XDG_DATA_HOME="$work/data" "$standalone" "$bundle" \
  "${open_page[@]}" click 200,68 type Pad $(rows 3 4) \
  double-click 100,435 expect-between Ladder_Cutoff=0.2499:0.2501 "${close_page[@]}" \
  clicks 279,20 3 expect-as save-form.png $name editor stepped.png expect-between Ladder_Cutoff=0.1249:0.1251 \
  click 505,58 key ctrl+z expect-between Ladder_Cutoff=0.2499:0.2501 key ctrl+y expect-between Ladder_Cutoff=0.1249:0.1251 \
  "${save_into[@]}" Steps click 782,602 "${saved_form[@]}" \
  "${open_page[@]}" mark-screen click 100,358 expect-changed $row0 editor sorted.png \
  mark-screen double-click 100,387 expect-changed $name "${close_page[@]}" \
  "${save_into[@]}" Sorted click 782,602 "${saved_form[@]}" \
  close-editor
stepped=$(ls "$user/Steps" 2>/dev/null | tr '\n' ' ' || true)
[ "$stepped" = "Glow Pad " ] || fail "three Next clicks from Haze Pad saved '$stepped', expected Glow Pad"
sorted=$(ls "$user/Sorted" 2>/dev/null | tr '\n' ' ' || true)
[ "$sorted" = "Mist Pad " ] || fail "the first row sorted by name the other way is '$sorted', expected Mist Pad"
echo "preset_save: saved as E2E Pad in MyBank, listed after a restart, overwritten after the question;" \
  "stepped three rows with a wrap and sorted by name"
