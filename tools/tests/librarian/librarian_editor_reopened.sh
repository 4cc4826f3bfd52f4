#!/usr/bin/env bash
# The editor closed and opened again on the Librarian page (run under with_simulator.sh), as a user
# does it: the header's Librarian button opens the page (the memory is read), the editor is closed,
# a program is stored on the synthesizer itself, and the editor is opened again. The page is still
# open, and the memory is read again: the program stored meanwhile shows in its slot, and the
# plug-in's log says why it read. So for the grid (bank 1 A7) and then for the memory's list (bank 1
# A8, the grid shown again after the editor opened: that switch reads nothing more).
# The page once stayed on the memory as it was read before the editor closed, with its old "Last
# updated" time: the slot showed a name the synthesizer no longer held until the page was left.
# Usage: librarian_editor_reopened.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
logging_copy "$bundle" "playlists info"
# The welcome question's "No" (636, 502), its box over (600, 420) until it goes; the Librarian
# button (735, 20); the memory's "List" at (540, 62); a memory slot's mark 2D323B when it is
# empty, 3A404B when it holds a program (memory_pin). The memory's read ends with bank 8's last
# program (95).
read_line="IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00"
memory_read=(sim-log "$read_line")
reread="The memory shows in an editor window it was not read in: it is read again"
list_toggle=(click 540,62)
steps=(editor open.png sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" click 636,502 expect-pixel 600,420=1B1D22
  sim-mark click 735,20 "${memory_read[@]}")
# Each case: the slot stored while the editor is closed (bank 1, program), the view that shows the
# memory meanwhile, and what brings the grid back once the editor is open again.
for view in grid list; do
  case $view in
    grid) program=6 before=() after=() ;;
    list) program=7 before=("${list_toggle[@]}") after=(sim-mark "${list_toggle[@]}") ;;
  esac
  pin=$(memory_pin 0 $program)
  steps+=(expect-pixel "$pin=2D323B" "${before[@]}" file-mark "$log" close-editor
    sim "store 0 $program Stored While Closed $view"
    sim-mark editor "reopened-$view.png" "${memory_read[@]}" expect-file-line "$log" "$reread"
    "${after[@]}" expect-pixel "$pin=3A404B" editor "shown-$view.png")
done
steps+=(sim-silent "$read_line" close-editor)
XDG_DATA_HOME="$work/data" "$host" "$copy" "${steps[@]}" > run.out 2>&1 \
  || { cat run.out >&2; tail -n 40 "$log" >&2; fail "the editor opened again on the Librarian page did not read the memory"; }
echo "librarian_editor_reopened: the editor opened again on the Librarian page read the memory, grid and list"
