#!/usr/bin/env bash
# A bank exported and imported again through the toolbar's settings menu, end to end: the user
# bank "Bank 2" holds 200 presets ("Tone 1" ... "Tone 200"). With the factory preset Acid Line
# loaded (found with the library page's search, double-clicked), "Export" > "Export Bank" >
# "Bank 2" asks for the file with the chooser titled "Export Bank User/Bank 2" (the bank's kind,
# not the loaded preset's) and writes the bundle. "Import..." of that bundle says "Presets
# imported successfully." and makes the new bank "Bank 2_1" with 200 files and database rows; the
# library page opened then lists that bank in its banks list, selected, its chip among the active
# filters; once the filters are cleared a search for "Tone 200" finds both presets of that name.
# Usage: library_import_bank.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
for i in $(seq 1 200); do
  seed "Tone $i" "Bank 2" 0.5
done
mkdir -p "$work/export"
cd "$work"
logging_copy "$bundle" "gui notice"
exported="$work/export/Bank 2 export"
# Window pixels: the header's Library button at (644, 20), the settings menu at (567, 20); (505, 58)
# is on the panel's MIXER title (E8A33D) while the page is closed. On the page the search bar at
# (200, 68); row k of the list is centred at y = 387 + 24k, its separator line (393E44) at
# y = 397 + 24k over the browser's background (262A31). The banks list's chips are centred on
# y 156: "Factory 3.0", "Quartonyx 12 Factory 2.0", "Bank 2" (its chip's colour 2D323B at
# (375, 150)), then "Bank 2_1", whose chip shows the selection's E8A33D at (410, 150) and
# (455, 150). The first chip of the active filters at (30, 325) (2D323B), "Clear all" at
# (141, 325). The import's message popup: its left border (E8A33D) at (392, 460), its "Ok" at
# (731, 493).
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$exported:$exported.qxbank" \
  "$host" "$copy" click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44 \
  click 200,68 type "Acid Line" expect-pixel 500,397=393E44 expect-pixel 500,421=262A31 \
  double-click 100,387 expect-between Ladder_Cutoff=0.3999:0.4001 click 644,20 expect-pixel 505,58=E8A33D \
  menu-item "Export|Export Bank|Bank 2" click 567,20 expect-file-line "$exported.qxbank" "^PK" \
  menu-item "Import..." click 567,20 expect-file-line "$user/Bank 2_1/Tone 99" "Tone 99" \
  expect-pixel 392,460=E8A33D editor imported.png click 731,493 expect-not-pixel 392,460=E8A33D \
  click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 410,150=E8A33D expect-pixel 455,150=E8A33D \
  expect-pixel 375,150=2D323B expect-pixel 30,325=2D323B editor imported-page.png \
  click 141,325 expect-not-pixel 410,150=E8A33D click 200,68 key ctrl+a type "Tone 200" \
  expect-pixel 500,421=393E44 expect-pixel 500,445=262A31 editor searched.png \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed (the imported bank not listed, not selected, or not found?)"; }
grep -q 'File chooser "Export Bank User/Bank 2"' "$log" \
  || fail "the export's chooser is not titled for the user's bank: $(grep -o 'File chooser "[^"]*"' "$log" | head -3)"
files=$(find "$user/Bank 2_1" -type f | wc -l)
[ "$files" = 200 ] || fail "the imported bank holds $files files"
rows=$(sqlite3 "$presets/db.db3" "SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Bank 2_1'")
[ "$rows" = 200 ] || fail "$rows database rows of the imported bank"
echo "library_import_bank: the imported bank was listed and selected at once and a search found both copies;" \
  "the export's chooser named the user's bank"
