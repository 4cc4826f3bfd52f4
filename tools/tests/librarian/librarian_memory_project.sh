#!/usr/bin/env bash
# "New Project From Memory" in the editor's librarian (run under with_simulator.sh): bank 1 of the
# simulated synthesizer holds eight presets. The name question answered, the copy of the memory
# runs while the editor and the host go on: the progress bar shows at once, the host's own commands
# run meanwhile, and the copy reads the banks one after the other; then the bar goes and the new
# project on disk holds the eight presets.
# Usage: librarian_memory_project.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# The welcome question's "No" (636, 502), its box over (600, 420) until it goes; "New Project From
# Memory" at (134, 761); the message popup's left border at (392, 460) while it is open, its text
# field at (592, 464); the transfer's progress display with its accent border at (392, 276) while
# it shows. The copy reads the programs of each bank in turn (bank 0 to 7, program and block 0):
# the later banks are read after the host has its commands back, while the bar shows. The check
# follows the copy from the middle of bank 1 at each bank's first and middle program, so each of
# its waits covers half a bank (a few seconds on a quiet machine, about 5 s under load), never
# the copy of two banks.
read_program() { echo "IN  F0 00 20 6B 07 01 .. 03 19 0$1 $2 00 F7"; }
banks=()
for bank in 1 2 3 4 5 6 7; do
  [ "$bank" -gt 1 ] && banks+=(sim-log "$(read_program $bank 00)")
  banks+=(sim-log "$(read_program $bank 30)")
done
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${bank1_filled[@]}" editor open.png \
  sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" click 636,502 expect-pixel 600,420=1B1D22 \
  click 735,20 expect-pixel $(memory_pin 0 0)=3A404B expect-pixel $(memory_pin 0 7)=3A404B \
  click 134,761 expect-pixel 392,460=E8A33D click 592,464 key return \
  expect-pixel 392,276=E8A33D sim-mark set Steiner_Cutoff=0.5 expect Steiner_Cutoff=0.5 editor copying.png \
  "${banks[@]}" expect-not-pixel 392,276=E8A33D editor copied.png close-editor
file="$(project_file "$work/data" "New Project")"
[ -s "$file" ] || fail "no project file $file"
entries=$(project_entries "$file")
[ "$entries" -eq 8 ] || fail "the project holds $entries slots, not the memory's 8: $(cat "$file")"
for slot in 1 2 3 4 5 6 7 8; do
  grep -q "\"Slot $slot\"" "$file" || fail "the project lacks \"Slot $slot\": $(cat "$file")"
done
echo "librarian_memory_project: the memory became a project while the editor and the host went on"
