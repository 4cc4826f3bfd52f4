#!/usr/bin/env bash
# "Import..." of the settings menu takes a single preset file, end to end: a preset file copied
# out of a library ("Glow Pad", bank Pads, cutoff 0.125) is chosen in a library that lacks it. It
# joins the user's bank Pads (its file and its database row) and is loaded (its cutoff); the
# library page then filters by that bank and shows its chip among the active filters.
# Usage: library_import.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
mkdir -p "$work/elsewhere"
mv "$user/Pads/Glow Pad" "$work/elsewhere/Glow Pad"
cd "$work"
# The library is ready once the library page (the header's Library button at (644, 20)) lists
# its first row (its separator, 393E44, at (500, 397)); (505, 58) is on the panel's MIXER title
# (E8A33D) once the page closed. The settings menu at (567, 20), answered by the host with its
# entry "Import...", whose file chooser the environment answers with the preset file. The import
# tells its result in the message popup (its "Ok" at (731, 493)); the page opened again shows the
# bank the import selected among the active filters, its chip at (30, 325) on the chips' colour
# (2D323B) over the browser's background.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$work/elsewhere/Glow Pad" \
  "$host" "$bundle" click 644,20 expect-pixel 500,397=393E44 click 644,20 expect-pixel 505,58=E8A33D \
  menu-item "Import..." click 567,20 \
  expect-between Ladder_Cutoff=0.1249:0.1251 editor imported.png \
  click 731,493 click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 30,325=2D323B editor imported-page.png \
  close-editor
imported="$user/Pads/Glow Pad"
[ -f "$imported" ] || fail "the import wrote no $imported"
rows=$(sqlite3 "$presets/db.db3" "SELECT COUNT(*) FROM Preset_Id WHERE name = 'Glow Pad'")
[ "$rows" = 1 ] || fail "$rows database rows of the imported preset"
echo "library_import: a single preset file joined the bank Pads and loaded; the page shows the bank's chip"
