#!/usr/bin/env bash
# The editor's librarian page beside the simulated synthesizer, end to end (run under
# with_simulator.sh): the header's Librarian button reads the memory and shows bank 1 in the
# memory grid; a program loaded on the synthesizer becomes the grid's current slot; "New Project"
# makes the project "New Project" (the name it offers); bank 1's button dropped onto page 2's asks "Preset page copy" and "Ok"
# writes the project; with Memory Protect on, page 2 dropped onto bank 1 shows the Memory Protect
# message and nothing is written into the memory; the project panel's "List" shows the project as
# rows in the two alternating row colours, and its split-view button in the projects menu shows it
# beside the project, over the memory, until the split view is closed.
# Usage: librarian_page.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels: the header's Librarian button at (735, 20). Memory pin (row, column) covers
# x = 104 + 58 column, y = 120 + 51 row, 50 x 42; its colour is probed near its lower right corner,
# away from the name: an empty slot in the init colour (2D323B), the current one in 3D8BE8.
pin() { echo "$((104 + 58 * $2 + 44)),$((120 + 51 * $1 + 36))"; }
# "New Project" at (1036, 63); the page buttons Bank 1 at (56, 94) and Page 2 at (712, 94); the
# message popup's "Ok" at (731, 502), its left border (E8A33D) at (392, 460) while it is open.
# Memory writes start with the request 0x52 of bank 0. The project panel's "List" at (936, 62); the
# list's rows from (604, 116), 22 high, their type column from x 951: slot 0 even (323841), slot 1
# odd (1C1F24). The projects menu's split-view button of "New Project" at (1087, 819) opens the
# split view over the memory (its rows from (16, 84): slot 5 (1C1F24) covers the memory's current
# slot (206, 207), blue), its close button at (554, 63) closes it.
# The popup's text changes where the message that follows a question replaces it (400, 390,
# 380, 140). The Librarian button reads the memory, bank 8's last program (95) last.
# shellcheck disable=SC2046
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" \
  editor before.png sim-mark click 735,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00" \
  expect-pixel $(pin 0 5)=2D323B expect-pixel $(pin 11 7)=2D323B editor librarian.png \
  sim "load 0 5" expect-pixel $(pin 0 5)=3D8BE8 editor librarian-loaded.png \
  sim "load 0 9" expect-pixel $(pin 1 1)=3D8BE8 expect-pixel $(pin 0 5)=2D323B \
  click 1036,63 expect-pixel 392,460=E8A33D click 592,464 key return expect-not-pixel 392,460=E8A33D \
  drag 56,94 656,0 expect-pixel 392,460=E8A33D editor page-copy.png click 731,502 expect-pixel 392,460=262A31 \
  sim "protect on" "${synth_drained[@]}" sim-mark \
  drag 712,94 -656,0 expect-pixel 392,460=E8A33D mark-screen click 731,502 expect-changed 400,390,380,140 \
  expect-pixel 392,460=E8A33D editor memory-protect.png \
  sim-silent "IN  F0 00 20 6B 07 01 .. 03 52 00" \
  click 731,502 expect-pixel 392,460=262A31 click 936,62 \
  expect-pixel 1050,127=323841 expect-pixel 1050,149=1C1F24 \
  expect-pixel 206,207=3D8BE8 editor project-list.png \
  click 1087,819 expect-pixel 206,207=1C1F24 editor split-view.png \
  click 554,63 expect-pixel 206,207=3D8BE8 \
  close-editor
[ -s librarian.png ] || fail "no screenshot of the librarian page"
project="$work/data/Korvane/Presets/Quartonyx Connect/Playlists/New Project/New Project.json"
[ -s "$project" ] || fail "no project file $project"
echo "librarian_page: bank 1 shown and following the synthesizer, copied into a new project; Memory Protect kept the memory"
