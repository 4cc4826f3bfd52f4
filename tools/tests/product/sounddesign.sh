#!/usr/bin/env bash
# The sound designers' window in the built plug-in, end to end, over a library seeded with the
# bank "Test Pack" (Glow Pad, warm_pad, deep_bass) and "sounddesignmode.txt" in the data root:
# - the settings menu's "Open Sound Design Window " opens "Sound Design Manager";
# - choosing "Test Pack" in its bank chooser validates at once: the page shows its groups, among
#   them the synthesizer's own guideline findings; the page's "Export" (answered with
#   "report.csv") writes them with their group's title;
# - "Fix All" of the first error group (code 4, "_" in names) renames warm_pad and deep_bass in
#   file and database, the old files gone; a second validation shows the group no more;
# - the export page's "Select Folder" (answered with the work folder's export folder) and
#   "Export to .CSV" write "Test Pack.csv", whose rows are the bank's presets;
# - on the utilities page, after "Check", a press in the parameter field and the typed text
#   "ladder_cutoff" offer the synthesizer's parameter in a readable list, a click on its first row puts
#   "Ladder_Cutoff" into the field, and "GET" with "== 0.125" lists Glow Pad in
#   "Ladder_Cutoff.csv";
# - the reset of macro 3 runs through the editor and leaves every preset a single of this
#   synthesizer where it was.
# Window pixels are those of the window as the plug-in places it on the 1280 x 1024 display
# (480 x 896): the bank chooser at (120, 14), the tabs on the left (Validation at (20, 50),
# Export at (20, 250)); the validation page's "Export" at (260, 837); the export page's "Select Folder" at (370, 41) and "Export to .CSV" at
# (260, 107); the first error group's "Fix All" at (445, 52); the utilities page (tab at (20, 160)):
# "Check" at (235, 91), the parameter field at (83, 316) with its list's first row at (60, 339),
# the value field at (300, 316), "GET" at (365, 316), the reset of macro 3 at (222, 191).
# Usage: sounddesign.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" "Test Pack" 0.125
seed "warm_pad" "Test Pack" 0.25
seed "deep_bass" "Test Pack" 0.375
# The seeded presets keep their style "Techno" under the category an older release wrote, which
# the synthesizer's guideline rules do not allow.
sed -i 's/ 33 Genres,Techno;Styles,Acid|Bright; / 32 Genre,Techno;Styles,Acid|Bright; /' "$user/Test Pack/"*
mkdir -p "$work/data/Korvane" "$work/export"
: > "$work/data/Korvane/sounddesignmode.txt"
cd "$work"
db="$presets/db.db3"
rows_named() { sqlite3 "$db" "SELECT COUNT(*) FROM Preset_Id WHERE name = '$1'"; }

# The settings menu's entry is chosen by its text (the test host answers the menu). The library's
# first scan is over once the library page (its button at (644, 20)) lists rows: a row's lower edge
# (500, 397) is drawn in a colour of its own over the list's background (262A31).
scanned=(click 644,20 expect-not-pixel 500,397=262A31 click 644,20 expect-pixel 505,58=E8A33D)
open_window=(menu-item "Open Sound Design Window " click 567,20 window Sound_Design_Manager)
# The validation shows its groups, the first error group's "Fix All" (face 0D800D at (430, 45)).
choose_pack=(click 120,14 expect-popup key up key up key up key return expect-no-popup)
validated=(expect-pixel 430,45=0D800D)
groups=0,30,480,780
# The export page's "Select Folder" face (48474D at (370, 41)); the utilities page's first button,
# 0D800D at (200, 91). Fix All and the macro reset save the presets through the preset manager,
# below "Factory"; the reset saves them in the order of their names, Glow Pad (not renamed, and
# so there only once the reset saved it) second.
fixed="$presets/Quartonyx Connect/Factory/Test Pack"
csv="$work/export/Test Pack.csv"
filtered="$work/export/Ladder_Cutoff.csv"

QUARTONYX_DATA_ROOT="$work/data" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$work/report.csv:$work/export" \
  "$host" "$bundle" "${scanned[@]}" "${open_window[@]}" editor window.png \
  "${choose_pack[@]}" "${validated[@]}" editor validated.png click 260,837 expect-file-line "$work/report.csv" ",Guideline," \
  click 445,52 expect-file-line "$fixed/warm pad" " warm pad 9 Test Pack " \
  expect-file-line "$fixed/deep bass" " deep bass 9 Test Pack " editor fixed.png \
  mark-screen "${choose_pack[@]}" expect-changed $groups "${validated[@]}" editor revalidated.png \
  click 20,250 expect-pixel 370,41=48474D click 370,41 sync click 260,107 expect-file-line "$csv" "deep bass" \
  editor exported.png \
  click 20,160 expect-pixel 200,91=0D800D click 235,91 sync click 83,316 type ladder_cutoff \
  window Parameters editor list.png window Sound_Design_Manager click 60,339 sync click 300,316 type 0.125 \
  click 365,316 expect-file-line "$filtered" "Glow Pad,0.125" editor filtered.png \
  click 222,191 expect-file-line "$fixed/Glow Pad" " Glow Pad 9 Test Pack 48 " editor reset.png \
  close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host failed"; }

# The product's guideline findings of the first validation, in the report under their title.
report="$work/report.csv"
[ -f "$report" ] || fail "no validation report at $report"
guidelines=$(grep -c ",Guideline," "$report" || true)
[ "$guidelines" -eq 3 ] || fail "the report lists $guidelines guideline findings: $(cat "$report")"
grep -q "^Glow Pad,.*,Guideline,.*Glow Pad (failed)\. 'Techno' is not an allowed style\." "$report" \
  || fail "the report lacks Glow Pad's guideline finding: $(cat "$report")"

# The open list of matching parameters (a window of its own, "Parameters") shows its rows' text.
. "$(dirname "$0")/../lib/contrast.sh"
readable "$work/list.png" "the parameter list's first row" 0 0 160 20

# The seeded presets are copies of a factory preset: saved through the preset manager they lie
# below "Factory", where their identity puts them.
[ -f "$fixed/warm pad" ] || fail "warm_pad was not renamed to warm pad"
[ -f "$fixed/deep bass" ] || fail "deep_bass was not renamed to deep bass"
[ ! -e "$user/Test Pack/warm_pad" ] || fail "the old file of warm_pad stays"
[ ! -e "$user/Test Pack/deep_bass" ] || fail "the old file of deep_bass stays"
[ "$(rows_named 'warm pad')" -eq 1 ] || fail "no database row of warm pad"
[ "$(rows_named 'warm_pad')" -eq 0 ] || fail "the database row of warm_pad stays"
[ -f "$csv" ] || fail "no CSV export at $csv"
listed=$(tail -n +2 "$csv" | cut -d, -f1 | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = "Glow Pad deep bass warm pad " ] || fail "the CSV lists '$listed'"
[ -f "$filtered" ] || fail "the parameter filter wrote no $filtered (export: $(ls "$work/export"))"
[ "$(tail -n +2 "$filtered" | cut -d, -f2 | tr '\n' ' ')" = "0.125 " ] || fail "the filter lists: $(cat "$filtered")"
grep -q "/Glow Pad,0.125$" "$filtered" || fail "the filter does not list Glow Pad: $(cat "$filtered")"
for name in "Glow Pad" "warm pad" "deep bass"; do
  [ -f "$fixed/$name" ] || fail "the macro reset lost $name"
  grep -q " $name 9 Test Pack 48 " "$fixed/$name" || fail "after the macro reset $name is no single of this synthesizer"
done
echo "sounddesign: the window validated Test Pack with its guideline findings, Fix All renamed its two presets in file and database," \
  "the CSV export lists the bank," \
  "the typeahead's choice filters by Ladder_Cutoff, and the macro reset keeps every preset"
