#!/usr/bin/env bash
# The Save As form filled by the keyboard alone, end to end, over a library seeded with one user
# bank (Pads): a seeded preset is loaded from the library page and "Save Preset As..." opens the
# form with the keyboard in its name; Tab goes on through Bank, Type, Sound Designer, Comment,
# Cancel and Save in reading order (each field reached takes what is typed), Shift+Tab comes back,
# and Return on Save saves: the file and its row have the name, the bank and the Sound Designer
# typed. Then the form is saved without its Sound Designer: the "Missing information" message
# stands over it and keeps the clicks and the keyboard (a click on the form's name and typing
# change nothing), Escape closes it and the form saves with the designer typed next. Loads are
# given 2.5 s by the host; the menu, the form, the message and their closing are waited for by
# their pixels.
# Usage: save_form_tab.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125

cd "$work"
db="$presets/db.db3"
# Window pixels as in preset_save.sh: the header's Library button at (644, 20), the toolbar's
# settings button at (567, 20); (505, 58) on the panel's MIXER title (E8A33D) while the library
# page is closed; the page's search bar at (200, 68), row 0 at y = 387 (its separator line 393E44
# at y = 397, and row 1 absent: the browser's 262A31 at y = 421); the form's "Save" shows E8A33D at (800, 595), the panel's 262A31 once it closed.
open_page=(click 644,20 expect-not-pixel 505,58=E8A33D)
close_page=(click 644,20 expect-pixel 505,58=E8A33D)
open_form=(menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D)

# Name, Tab, bank, Tab, Tab (past the type), Sound Designer, then Shift+Tab twice and Tab twice
# (back to the bank and forward again to the Sound Designer, typed over), Tab to the comment, to
# Cancel and to Save, and Return.
XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_page[@]}" click 200,68 type Glow expect-pixel 500,397=393E44 expect-pixel 500,421=262A31 \
  double-click 100,387 expect-between Ladder_Cutoff=0.1249:0.1251 "${close_page[@]}" \
  "${open_form[@]}" type "Tab Pad" key tab type TabBank key tab key tab type Someone \
  key shift+tab key shift+tab key tab key tab type Tabby key tab key tab key tab editor tab-save.png \
  key return expect-pixel 800,595=262A31 close-editor

rows=$(sqlite3 "$db" "SELECT COUNT(*) FROM Preset_Id p JOIN Packs k ON k.key_id = p.pack
  JOIN Sound_Designers d ON d.key_id = p.sound_designer
  WHERE p.name = 'Tab Pad' AND k.name = 'TabBank' AND d.name = 'Tabby'")
[ "$rows" -eq 1 ] || fail "$rows database rows of Tab Pad in TabBank by Tabby, expected 1 (saved: $(sqlite3 "$db" "SELECT p.name, k.name FROM Preset_Id p JOIN Packs k ON k.key_id = p.pack WHERE p.name LIKE 'Tab%'" | tr '\n' ';'))"
[ -f "$user/TabBank/Tab Pad" ] || fail "no file at $user/TabBank/Tab Pad"

# The message's left border at (392, 460), over the form's label area (262A31) while it is closed;
# the form's name at (600, 345) and its Sound Designer at (600, 453).
XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_form[@]}" type "Kept Pad" click 600,453 key ctrl+a key BackSpace click 800,595 \
  expect-pixel 392,460=E8A33D click 600,345 type behind key escape expect-pixel 392,460=262A31 \
  editor message-closed.png click 600,453 type Tabby click 800,595 expect-pixel 800,595=262A31 close-editor
kept=$(sqlite3 "$db" "SELECT p.name FROM Preset_Id p JOIN Sound_Designers d ON d.key_id = p.sound_designer
  WHERE p.name LIKE 'Kept%' AND d.name = 'Tabby'" | tr '\n' ';')
[ "$kept" = "Kept Pad;" ] || fail "saved over the message: '$kept', expected 'Kept Pad;' (the form behind the message took the typing)"
