#!/usr/bin/env bash
# A click on a slot of the memory grid loads it (run under with_simulator.sh): with presets
# stored in bank 1 of the simulated synthesizer, a click on slot A3 asks the synthesizer for
# program 3 of bank 1 (bank select 0, program change 2), the synthesizer loads it and reports the
# load, and the panel's header shows its name; the host's state then holds "Slot 3". While the
# synthesizer answers nothing, a click on slot A5 is asked all the same and, once the wait for the
# program has run out, the message popup says that the preset was not loaded; "Ok" clicked, A3
# shows as current again, not A5, and the panel keeps "Slot 3". When the synthesizer then loads A5
# after all and reports it, the panel takes it and A3 is no longer current.
# Usage: librarian_slot_load.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
trap keep_simulator_log EXIT
# The preset's name in the header within (296, 7, 168, 26). The memory shows as read once its
# empty slot B1 takes the init colour (before, every pin has the colour of a filled one). A current
# slot is 3D8BE8 where its colour is probed, a filled one that is not current 3A404B.
name=296,7,168,26
current=3D8BE8
filled=3A404B
# shellcheck disable=SC2046
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" "${bank1_filled[@]}" \
  "${librarian_open[@]}" expect-pixel $(memory_pin 1 0)=2D323B expect-pixel $(memory_pin 0 2)=$filled \
  sim-mark mark-screen \
  click "$(memory_pin_centre 0 2)" sim-log "IN  B0 00 00" sim-log "IN  C0 02" expect-changed "$name" \
  editor loaded.png sim-sync sync save loaded.bin \
  sim "fault stall on" sim-mark click "$(memory_pin_centre 0 4)" sim-log "IN  C0 04" "${popup_shown[@]}" \
  editor unanswered.png click 731,502 "${popup_gone[@]}" expect-pixel $(memory_pin 0 2)=$current \
  editor unmet.png sim "fault stall off" sync save kept.bin \
  sim-mark mark-screen sim "load 0 4" expect-changed "$name" expect-pixel $(memory_pin 0 2)=$filled \
  editor late.png sync save late.bin close-editor \
  > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed"; }
cat run.txt
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
holds_preset loaded.bin "Slot 3" "after the click on slot A3"
holds_preset kept.bin "Slot 3" "after the unanswered load"
holds_preset late.bin "Slot 5" "once the synthesizer loaded slot A5"
echo "librarian_slot_load: a click on slot A3 loaded 'Slot 3' on the synthesizer and the panel; an" \
  "unanswered load was told and A3 was current again; the late load of A5 took its place"
