#!/usr/bin/env bash
# The Librarian of an instance that has not pressed Connect (a plug-in host's new instance, run
# under with_simulator.sh): the page shows the memory unread and reports no disconnection (the
# message popup, whose left border E8A33D covers (392, 460), stays closed); the instance asks
# the synthesizer nothing until Connect (1100, 12), after which it reads the memory (bank 8's
# last program last) and shows bank 1's filled slots.
# Usage: librarian_not_connected.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
logging_copy "$bundle" "playlists info"
XDG_DATA_HOME="$work/data" "$host" "$copy" expect-pixel 1100,12=E8A33D "${bank1_filled[@]}" \
  click 735,20 expect-file-line "$log" "The memory is read once this instance holds the synthesizer" \
  "${popup_gone[@]}" editor unconnected.png \
  sim-mark click 1100,12 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00" \
  expect-pixel $(memory_pin 0 7)=3A404B "${popup_gone[@]}" editor connected.png close-editor
echo "librarian_not_connected: no disconnection told before Connect, the memory read after it"
