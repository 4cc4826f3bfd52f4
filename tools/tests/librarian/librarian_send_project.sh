#!/usr/bin/env bash
# "Send Project To Quartonyx" in the editor's librarian (run under with_simulator.sh): bank 1 of
# the simulated synthesizer holds eight presets, a new project is all empty. Sending it: the click
# on "Ok" returns at once and the progress bar shows while the transfer runs; a second send asked
# for meanwhile is refused with a message, before any question; the project's empty slots erase the eight programs that
# held presets (each written as the Init preset) and leave the empty ones alone; the memory grid
# (the simulator answers a little late while the second send is tried, so that the first still runs)
# then shows bank 1 empty and the bar is gone, all within seconds.
# Usage: librarian_send_project.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# "Send Project To Quartonyx" at (722, 761); the transfer's progress display (392, 240, 400 x 72)
# with its accent border at (392, 276) while it shows; the message popup's left border at
# (392, 460) while it is open, its "Ok" at (731, 502), or at (731, 526) under the question that
# names the programs the send erases (two lines more).
send=(click 722,761 expect-pixel 392,530=E8A33D click 731,526 expect-not-pixel 392,530=E8A33D)
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" "${bank1_filled[@]}" \
  "${librarian_open[@]}" "${new_project[@]}" \
  expect-pixel $(memory_pin 0 0)=3A404B expect-pixel $(memory_pin 0 7)=3A404B \
  sim "fault delay 3" sim-mark "${send[@]}" expect-pixel 392,276=E8A33D editor sending.png \
  click 722,761 "${popup_shown[@]}" editor refused.png click 731,502 "${popup_gone[@]}" sim faults \
  expect-not-pixel 392,276=E8A33D editor sent.png \
  expect-pixel $(memory_pin 0 0)=2D323B expect-pixel $(memory_pin 0 7)=2D323B \
  sim-log "IN  F0 00 20 6B 07 01 .. 03 52 00 00 00 F7" sim-log "IN  F0 00 20 6B 07 01 .. 03 52 00 07 02 F7" \
  sim-silent "IN  F0 00 20 6B 07 01 .. 03 52 00 08" sim-silent "IN  F0 00 20 6B 07 01 .. 03 52 07 5F" \
  close-editor
echo "librarian_send_project: the empty project erased the eight filled programs while the editor stayed live"
