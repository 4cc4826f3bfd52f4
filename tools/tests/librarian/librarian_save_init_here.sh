#!/usr/bin/env bash
# "Save Current Preset Here" while the panel holds the synthesizer's Init sound, as a user does it
# (run under with_simulator.sh): slot A1 of bank 1 holds "Before"; the Librarian reads the memory;
# the slot menu's "Save Current Preset Here" saves as "Saved Here"; the synthesizer then loads the
# slot and the header shows what it holds.
#   as-loaded  The panel as it came from the synthesizer: the slot is emptied, as an Init preset
#              dropped onto it empties it, and shows "Init".
#   edited     A knob moved first (Steiner Cutoff): the slot holds the panel's sound under the
#              name the form gave, "Saved Here", and its cutoff. It was once emptied all the same.
# Usage: librarian_save_init_here.sh <test host> <bundle> <work folder> <case>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
case_name=$4
logging_copy "$bundle" "preset info"
# Slot A1 of bank 1 (memory_pin_centre 0 0, (129, 141)); its menu opens at the pointer, its last
# entry, "Save Current Preset Here", at (213, 246); the save form's name (654, 345), sound
# designer (654, 453) and "Save" (782, 602), E8A33D at (800, 595) while it shows. Steiner Cutoff
# is NRPN 24: 0.7 is 11468 of 16383.
case "$case_name" in
  as-loaded) edit=() name="Init" ;;
  edited) edit=(process 10 set Steiner_Cutoff=0.7 process 4 sim-log "IN  B0 62 18") name="Saved Here" ;;
  *) fail "no case $case_name" ;;
esac
# shellcheck disable=SC2046
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" "${synth_ready[@]}" editor open.png \
  sim "store 0 0 Before" sim-mark "${edit[@]}" "${librarian_open[@]}" \
  right-drag $(memory_pin_centre 0 0) 0,0 click-in-menu 213,246 expect-pixel 800,595=E8A33D \
  click 654,453 key ctrl+a type "Ada" click 654,345 key ctrl+a type "Saved Here" \
  sim-mark click 782,602 sim-log "memory: preset written to bank 0 program 0" \
  sim-log "IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00" editor saved.png \
  file-mark "$log" sim "load 0 0" expect-file-line "$log" "The header of slot 0 shows \"$name\"" \
  sim-sync sim "peek 24" editor loaded.png close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; tail -n 40 "$log" >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
cutoff=$(awk -F'\t' '$1 == "sim" && $2 ~ /^[0-9]+$/ { print $2 }' run.txt | tail -n 1)
if [ "$case_name" = edited ]; then
  [ -n "$cutoff" ] && [ $((cutoff > 11465 && cutoff < 11471)) = 1 ] \
    || fail "the slot holds a cutoff of ${cutoff:-nothing}, not the panel's 11468"
fi
echo "librarian_save_init_here: $case_name saved into A1 of bank 1 reads back as \"$name\" (cutoff ${cutoff:-?})"
