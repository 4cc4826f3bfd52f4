#!/usr/bin/env bash
# A bank exported and imported twice while the library page stays open, end to end, as a new user
# does it: the welcome question answered "No", the user bank "Bank 2" of 200 presets ("Tone 1" ...
# "Tone 200"), its preset Tone 199 loaded from the page (a search, a double click), the search
# cleared and the list scrolled. "Export" > "Export Bank" > "Bank 2" writes the bundle; "Import..."
# of it makes "Bank 2_1", and at once the open page's banks row lists it, selected, its chip among
# the active filters; a second "Import..." of the same file makes "Bank 2_2", listed and selected in
# its turn (Bank 2_1 no longer selected). Once the filters are cleared a search for "Tone 200"
# finds the three presets of that name, and each imported bank has its 200 files and rows.
# Usage: library_import_bank_open.sh <test host> <bundle> <work folder>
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
# This check meets the welcome question a new user meets.
unset QUARTONYX_NO_WELCOME
# Window pixels: the welcome question's "No" at (636, 502) (2D323B), its border (E8A33D) at
# (408, 416); the header's Library button at (644, 20), the settings menu at (567, 20); (505, 58)
# is on the panel's MIXER title (E8A33D) while the page is closed. On the page the search bar at
# (200, 68); row k of the list is centred at y = 387 + 24k, its separator line (393E44) at
# y = 397 + 24k over the browser's background (262A31). The banks list's chips are centred on
# y 156: "Factory 3.0", "Quartonyx 12 Factory 2.0", "Bank 2", "Bank 2_1" (410 to 455), "Bank 2_2"
# (480 to 525); a selected chip shows E8A33D. The first chip of the active filters at (30, 325)
# (2D323B), "Clear all" at (141, 325). The import's message popup: its left border (E8A33D) at
# (392, 460), its "Ok" at (731, 493).
import=(menu-item "Import..." click 567,20)
told_ok=(expect-pixel 392,460=E8A33D click 731,493 expect-not-pixel 392,460=E8A33D)
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  QNX_FILE_CHOOSER_ANSWER="$exported:$exported.qxbank:$exported.qxbank" \
  "$host" "$copy" expect-pixel 636,502=2D323B click 636,502 expect-not-pixel 408,416=E8A33D \
  click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44 \
  click 200,68 type "Tone 199" expect-pixel 500,397=393E44 expect-pixel 500,421=262A31 double-click 100,387 \
  expect-between Ladder_Cutoff=0.4999:0.5001 click 200,68 key ctrl+a key backspace expect-pixel 500,877=393E44 \
  wheel 500,600 -10 editor scrolled.png \
  menu-item "Export|Export Bank|Bank 2" click 567,20 expect-file-line "$exported.qxbank" "^PK" \
  "${import[@]}" expect-file-line "$user/Bank 2_1/Tone 99" "Tone 99" "${told_ok[@]}" \
  expect-pixel 410,150=E8A33D expect-pixel 455,150=E8A33D expect-pixel 30,325=2D323B editor imported-once.png \
  "${import[@]}" expect-file-line "$user/Bank 2_2/Tone 99" "Tone 99" "${told_ok[@]}" \
  expect-pixel 480,150=E8A33D expect-pixel 525,150=E8A33D expect-not-pixel 410,150=E8A33D \
  expect-pixel 30,325=2D323B editor imported-twice.png \
  click 141,325 expect-not-pixel 480,150=E8A33D click 200,68 key ctrl+a type "Tone 200" \
  expect-pixel 500,445=393E44 expect-pixel 500,469=262A31 editor searched.png \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed (an imported bank not listed, not selected, or not found?)"; }
for bank in "Bank 2_1" "Bank 2_2"; do
  files=$(find "$user/$bank" -type f | wc -l)
  [ "$files" = 200 ] || fail "the imported bank $bank holds $files files"
  rows=$(sqlite3 "$presets/db.db3" "SELECT COUNT(*) FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = '$bank'")
  [ "$rows" = 200 ] || fail "$rows database rows of the imported bank $bank"
done
echo "library_import_bank_open: each import was listed and selected at once on the open page, and a search found the three copies"
