. "$(dirname "$0")/../lib/e2e_start.sh"
# Shared by the librarian's end-to-end scripts (sourced): window pixels of the librarian page and
# the steps a user takes to reach it, for the test host's command line.
# The header's Librarian button at (735, 20); "New Project" at (1036, 63); the page buttons Bank n
# at (56 + 68 (n - 1), 94) and Page n at (644 + 68 (n - 1), 94); the message popup's "Ok" at
# (731, 502). A grid's pin (row, column) covers x = left + 58 column, y = 120 + 51 row, 50 x 42,
# left 104 for the memory and 692 for the project; its colour is probed near its lower right
# corner, away from the name: an empty slot in the init colour (2D323B), a filled one 3A404B.
# The project panel's "List" at (936, 62), its menu button (rename, delete...) at (1150, 129).
# The message popup's left border (E8A33D) covers (392, 460) while it shows, and (392, 530) too
# while the taller question before a send shows; the list's first row (1050, 127) is 323841.
memory_pin() { echo "$((104 + 58 * $2 + 44)),$((120 + 51 * $1 + 36))"; }
project_pin() { echo "$((692 + 58 * $2 + 44)),$((120 + 51 * $1 + 36))"; }
# The pin's centre, for clicks and drags.
memory_pin_centre() { echo "$((104 + 58 * $2 + 25)),$((120 + 51 * $1 + 21))"; }
project_pin_centre() { echo "$((692 + 58 * $2 + 25)),$((120 + 51 * $1 + 21))"; }
# Eight named presets stored on the simulated synthesizer in slots 1 to 8 of bank 1.
bank1_filled=()
for slot in 0 1 2 3 4 5 6 7; do bank1_filled+=(sim "store 0 $slot Slot $((slot + 1))"); done
# The Librarian button reads the memory, bank 8's last program (95) last.
librarian_open=(sim-mark click 735,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00")
popup_shown=(expect-pixel 392,460=E8A33D)
popup_gone=(expect-not-pixel 392,460=E8A33D)
# "New Project" under the name it offers (Return in its text field at (592, 464)).
new_project=(click 1036,63 "${popup_shown[@]}" click 592,464 key return "${popup_gone[@]}")
# Then Bank 1 dropped onto Page 2 and "Ok" (the project's file then holds slots).
new_project_with_bank1_on_page2=("${new_project[@]}" drag 56,94 656,0 "${popup_shown[@]}" click 731,502
  "${popup_gone[@]}")
list_shown=(expect-pixel 1050,127=323841)
# The project file of a project of the library under XDG_DATA_HOME=$1.
project_file() { echo "$1/Korvane/Presets/Quartonyx Connect/Playlists/$2/$2.json"; }
# How many slot entries a project file holds.
project_entries() { grep -o '"uuid"' "$1" | wc -l; }
# The preset's name in a state the host saved; holds_preset <state> <name> <when> fails unless
# the state holds that preset.
preset_name() { python3 "$(dirname "$0")/../lib/readback.py" values "$1" | awk 'NR == 1 {$NF = ""; sub(/ $/, ""); print}'; }
holds_preset() {
  local held
  held=$(preset_name "$1")
  [ "$held" = "$2" ] || fail "the panel holds '$held' $3, not '$2'"
}
