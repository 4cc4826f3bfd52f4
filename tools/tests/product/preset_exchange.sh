#!/usr/bin/env bash
# A preset carried from one library to another through the toolbar's settings menu, end to end:
# - in a library with the user preset "Glow Pad" (bank Pads), the library page's search finds it
#   and a double click loads it; "Export" > "Export Preset..." answered with a name typed without
#   an extension writes the bundle under that name with the product's extension (".qxbank"),
#   a ZIP file;
# - a second library (a data folder of its own) imports that file through "Import...": the preset
#   lies in its bank's folder and in the preset database.
# Window pixels: the header's Library button at (644, 20), the settings menu at (567, 20); on the
# library page the search bar at (200, 68) and the first row centred at (100, 387): the search's
# one row has its lower edge at (500, 397) in a colour of its own, the list's background (262A31)
# at (500, 421) below it. (505, 58) is on the panel's MIXER title (E8A33D) while the page is closed.
# Usage: preset_exchange.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
mkdir -p "$work/export"
cd "$work"

# A fresh home, which has no documents folder yet: "Export" > "Export Bank" > "Pads" opens its
# chooser in a folder that exists (the home, with the proposed name), and the answer the user
# gives there, a file in the documents folder, is written: the folder is made.
home="$work/home"
mkdir -p "$home"
logging_copy "$bundle" "gui notice"
HOME="$home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  QNX_FILE_CHOOSER_ANSWER="$home/Documents/Pads bank" \
  "$host" "$copy" click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44 click 644,20 \
  expect-pixel 505,58=E8A33D menu-item "Export|Export Bank|Pads" click 567,20 \
  expect-file-line "$home/Documents/Pads bank.qxbank" "^PK" close-editor > bank.out 2>&1 \
  || { cat bank.out >&2; fail "the bank export in a fresh home failed"; }
opened=$(sed -n 's/.*File chooser "Export Bank [^"]*" (opened at \(.*\)) answered by the test host.*/\1/p' "$log" | head -1)
[ -n "$opened" ] || fail "the bank export's chooser was not answered: $(grep 'File chooser' "$log")"
[ "$(dirname "$opened")" = "$home" ] || fail "the chooser opened at $opened, not in the home that exists"

XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$work/export/Glow Export" \
  "$host" "$bundle" click 644,20 expect-not-pixel 505,58=E8A33D click 200,68 type Glow \
  expect-not-pixel 500,397=262A31 expect-pixel 500,421=262A31 double-click 100,387 \
  expect-between Ladder_Cutoff=0.1249:0.1251 menu-item "Export|Export Preset..." click 567,20 \
  expect-file-line "$work/export/Glow Export.qxbank" "^PK" editor exported.png \
  close-editor > export.out 2>&1 || { cat export.out >&2; fail "the exporting host failed"; }
exported="$work/export/Glow Export.qxbank"
[ -f "$exported" ] || fail "no bundle at $exported (export folder: $(ls "$work/export"))"
[ "$(head -c 2 "$exported")" = "PK" ] || fail "the bundle is no ZIP file"

other="$work/other"
imported="$other/data/Korvane/Presets/Quartonyx Connect/User/Pads/Glow Pad"
XDG_CONFIG_HOME="$other/config" XDG_DATA_HOME="$other/data" QNX_FILE_CHOOSER_ANSWER="$exported" \
  "$host" "$bundle" menu-item "Import..." click 567,20 expect-file-line "$imported" "Glow Pad" editor imported.png \
  close-editor > import.out 2>&1 || { cat import.out >&2; fail "the importing host failed"; }
[ -f "$imported" ] || fail "the import wrote no $imported"
rows=$(sqlite3 "$other/data/Korvane/Presets/db.db3" "SELECT COUNT(*) FROM Preset_Id WHERE name = 'Glow Pad'")
[ "$rows" = 1 ] || fail "$rows database rows of the imported preset"
echo "preset_exchange: in a fresh home Export Bank opened where a folder exists and made the documents folder"
echo "preset_exchange: Export Preset wrote Glow Export.qxbank, which another library imported"
