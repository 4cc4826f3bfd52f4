#!/usr/bin/env bash
# Slots dragged in the editor's librarian (run under with_simulator.sh): with presets stored in
# bank 1 of the simulated synthesizer, slot A2 of the memory grid dragged onto slot A4 of a new
# project's page 1 lands there, and that slot dragged on to C6 of the same page moves; the project
# file then holds the one preset, in slot C6 (index 21) of page 1. Then that project slot dragged
# onto the memory's empty slot B1 is written there (program 8 of bank 0) and, once written, the
# memory grid shows B1 filled, the page not opened again. The pointer leaves the grids before each
# look (a hovered slot shows the hover colour); the moved slot stays selected.
# Usage: librarian_slot_drags.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# A drag from pin (r1, c1) to pin (r2, c2): the start and the offset, for the host's "drag".
offset() { echo "$(($3 - $1)),$(($4 - $2))"; }
from=$(memory_pin_centre 0 1)
to=$(project_pin_centre 0 3)
moved=$(project_pin_centre 2 5)
empty=$(memory_pin_centre 1 0)
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" "${bank1_filled[@]}" \
  "${librarian_open[@]}" expect-pixel $(memory_pin 0 1)=3A404B "${new_project[@]}" \
  expect-pixel $(project_pin 0 3)=2D323B \
  drag "$from" "$(offset ${from/,/ } ${to/,/ })" pointer-move 300,880 expect-pixel $(project_pin 0 3)=3A404B \
  editor memory-to-project.png \
  drag "$to" "$(offset ${to/,/ } ${moved/,/ })" pointer-move 300,880 expect-pixel $(project_pin 2 5)=E8A33D \
  expect-file-line "$(project_file "$work/data" "New Project")" '"idx":21' editor inside-project.png \
  expect-pixel $(memory_pin 1 0)=2D323B sim-mark \
  drag "$moved" "$(offset ${moved/,/ } ${empty/,/ })" pointer-move 300,880 \
  sim-log "memory: preset written to bank 0 program 8$" expect-pixel $(memory_pin 1 0)=3A404B \
  editor project-to-memory.png close-editor
file="$(project_file "$work/data" "New Project")"
[ -s "$file" ] || fail "no project file $file"
entries=$(project_entries "$file")
[ "$entries" -eq 1 ] || fail "the project holds $entries slots, not 1: $(cat "$file")"
grep -q '"idx":21' "$file" || fail "the preset is not in slot C6 of page 1: $(cat "$file")"
echo "librarian_slot_drags: a memory slot dragged into the project, moved inside it and dragged back into the memory"
