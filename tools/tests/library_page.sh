#!/usr/bin/env bash
# The editor's library page and preset toolbar, end to end, over a library seeded with two user
# banks (Pads with four presets, Bass with one) beside the factory library. Each user preset is a
# copy of a factory preset with its own name and Ladder_Cutoff, so the value the host reads tells
# which preset was loaded.
# - the header's Library button shows the page (screenshot) over the panel;
# - typing in the search bar narrows the list once typing pauses; a double click loads a row;
# - a click on the Pads bank chip narrows the list to that bank;
# - three quick Next clicks on the toolbar step three rows, Next on the last row wraps;
# - a click on the NAME column's title sorts the rows the other way;
# - Ctrl+1 tags the selected row with the first tag;
# - a like given with the toolbar's heart survives a restart (the Liked list of a new host).
# Usage: library_page.sh <test host> <bundle> <work folder>
set -euo pipefail
host=$1
bundle=$2
work=$3
factory="$(dirname "$0")/../../resources/library/Quartonyx Connect"
rm -rf "$work"
presets="$work/data/Korvane/Presets"
user="$presets/Quartonyx Connect/User"
mkdir -p "$user/Pads" "$user/Bass"

# A user preset: a copy of a factory preset with its own name, bank and cutoff.
seed() { # name bank cutoff
  sed -e "s|9 Acid Line 7 Factory|${#1} $1 ${#2} $2|" -e "s|13 Ladder_Cutoff 0.40000001|13 Ladder_Cutoff $3|" \
    "$factory/Factory/Factory/Acid Line" > "$user/$2/$1"
}
seed "Glow Pad" Pads 0.125
seed "Haze Pad" Pads 0.25
seed "Mist Pad" Pads 0.375
seed "Silk Pad" Pads 0.625
seed "Deep Bass" Bass 0.875

fail() { echo "library_page: $*" >&2; exit 1; }
cd "$work"
# Window pixels: the header's Library button at (650, 20), the toolbar's Next at (279, 20) and its
# heart at (537, 20). On the page: the search bar at (200, 68) with its clear button at (400, 68),
# the Liked button at (641, 68), the bank chips from (84, 144), the NAME title at (100, 358), the
# first row at y 386 and one row every 24 pixels. (755, 83) is a knob's track on the panel and the
# browser's background on the page.
XDG_DATA_HOME="$work/data" "$host" "$bundle" wait 3000 \
  editor before.png expect-pixel 755,83=4A505C \
  click 650,20 wait 500 expect-pixel 755,83=262A31 editor library-page.png \
  click 200,68 type Deep wait 800 editor library-search.png \
  double-click 100,386 expect-between Ladder_Cutoff=0.87:0.88 \
  click 400,68 wait 800 \
  click @PADS@ wait 800 editor library-pads.png \
  double-click 100,386 expect-between Ladder_Cutoff=0.12:0.13 \
  click 279,20 click 279,20 click 279,20 wait 600 expect-between Ladder_Cutoff=0.62:0.63 \
  click 279,20 wait 600 expect-between Ladder_Cutoff=0.12:0.13 \
  click 537,20 wait 300 \
  click 100,358 wait 800 editor library-sorted.png \
  double-click 100,386 expect-between Ladder_Cutoff=0.62:0.63 \
  click 100,410 key ctrl+1 wait 300 \
  close-editor

db="$presets/db.db3"
[ -f "$db" ] || fail "no database at $db"
[ -s library-page.png ] || fail "no screenshot of the library page"
liked=$(sqlite3 "$db" "SELECT name FROM Preset_Id WHERE favorite = 1 ORDER BY name" | tr '\n' ' ')
[ "$liked" = "Glow Pad " ] || fail "liked presets: '$liked', expected Glow Pad"
tagged=$(sqlite3 "$db" "SELECT p.name || '=' || t.name FROM Preset_Tags_V2 pt JOIN Preset_Id p ON p.key_id = pt.preset_key
  JOIN Tags_V2 t ON t.key_id = pt.tag_key ORDER BY p.name" | tr '\n' ' ')
[ "${tagged%%=*}" = "Mist Pad" ] || fail "tagged presets: '$tagged', expected Mist Pad with the first tag"

# A new host: the Liked list holds the liked preset.
XDG_DATA_HOME="$work/data" "$host" "$bundle" wait 3000 \
  click 650,20 wait 500 click 641,68 wait 800 editor library-liked.png \
  double-click 100,386 expect-between Ladder_Cutoff=0.12:0.13 \
  close-editor
echo "library_page: listed, searched, filtered by bank, stepped, sorted, tagged ($tagged) and liked across a restart"
