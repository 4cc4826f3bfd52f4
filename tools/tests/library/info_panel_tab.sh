#!/usr/bin/env bash
# Tab in the library's info panel, end to end: Glow Pad (a user preset, so its info takes edits)
# loaded from the library page (the panel shows it), a click into the panel's name box, then Tab
# three times (past the bank and the type) to the Sound Designer, which takes "Tabby" and Return:
# the library holds Glow Pad by Tabby, and the page is still open (Tab from the name went to the
# header's Library button, and the keys after it with it).
# Usage: info_panel_tab.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
fail() { echo "info_panel_tab: $*" >&2; exit 1; }
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
cd "$work"
db="$presets/db.db3"
# Window pixels as in library_save_as_info.sh: the header's Library button (644, 20), the search
# bar (200, 68), the first row at (100, 387) with its separator (393E44) at (500, 397) and the
# browser's background (262A31) under it at (500, 421); the panel's name box (1000, 131), its
# Sound Designer box 150 pixels below it (1000, 281); the panel's title (900, 65) E8A33D while
# the page shows. The header's Connect button (1100, 12) is E8A33D once the editor shows.
"$host" "$bundle" expect-pixel 1100,12=E8A33D click 644,20 expect-pixel 900,65=E8A33D \
  click 200,68 type Glow expect-pixel 500,397=393E44 expect-pixel 500,421=262A31 double-click 100,387 \
  expect-between Ladder_Cutoff=0.1249:0.1251 \
  click 1000,131 key tab key tab key tab type Tabby key return editor tabbed.png \
  expect-pixel 900,65=E8A33D close-editor
designer=$(sqlite3 "$db" "SELECT d.name FROM Preset_Id p JOIN Sound_Designers d ON d.key_id = p.sound_designer
  WHERE p.name = 'Glow Pad'")
[ "$designer" = Tabby ] || fail "Glow Pad's Sound Designer is '$designer', expected Tabby"
