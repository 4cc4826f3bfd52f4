#!/usr/bin/env bash
# A bank imported in one instance is listed at once by another instance of the same library, end
# to end: two instances in one host over the user bank "Bank 2" of 200 presets. The first opens
# its library page (its banks row lists "Factory 3.0", "Quartonyx 12 Factory 2.0", "Bank 2"); the
# second exports "Bank 2" ("Export" > "Export Bank" > "Bank 2") and imports it ("Import...",
# "Presets imported successfully."), which makes "Bank 2_1". Back in the first instance, its banks
# row lists "Bank 2_1" too, without a restart (its watch of the library sees the change), and a
# search for "Tone 200" finds both presets of that name.
# Usage: library_import_bank_instances.sh <test host> <bundle> <work folder>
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
# y 156; the fourth, "Bank 2_1", covers (420, 150) with its colour 2D323B, E8A33D when selected
# (the background 262A31 while it is not listed). The import's message popup: its left border (E8A33D) at
# (392, 460), its "Ok" at (731, 493).
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$exported:$exported.qxbank" \
  "$host" "$copy" click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44 \
  expect-pixel 420,150=262A31 editor first-before.png \
  add-instance use 1 click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44 \
  menu-item "Export|Export Bank|Bank 2" click 567,20 expect-file-line "$exported.qxbank" "^PK" \
  menu-item "Import..." click 567,20 expect-file-line "$user/Bank 2_1/Tone 99" "Tone 99" \
  expect-pixel 392,460=E8A33D click 731,493 expect-not-pixel 392,460=E8A33D expect-pixel 420,150=E8A33D \
  use 0 expect-pixel 420,150=2D323B editor first-after.png \
  click 200,68 type "Tone 200" expect-pixel 500,421=393E44 expect-pixel 500,445=262A31 editor first-searched.png \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed (the imported bank not listed by the other instance?)"; }
echo "library_import_bank_instances: the other instance listed the imported bank without a restart"
