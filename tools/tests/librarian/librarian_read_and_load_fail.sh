#!/usr/bin/env bash
# The memory's read and a slot's load that both run out are each told (run under
# with_simulator.sh): while the synthesizer answers nothing, the Librarian button reads the memory
# and a click on slot A4 at once asks for its program. Both end unmet about together (the read
# after its requests, the load after its wait), whichever first: the message popup tells the one,
# and once its button 0 ("Ok" for the load, "Retry" for the read) is clicked, with the synthesizer
# answering again, the other. Its button 0 closes it, and the read's "Retry" has read the memory
# in full: its empty slot B1 shows in the init colour.
# Usage: librarian_read_and_load_fail.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
trap keep_simulator_log EXIT
# The log tells when each has ended unmet: the read at the request that went unanswered, the load
# once its wait has run out. The popup's message at (400, 390, 380, 140) changes from one to the
# other; its button 0 lies at (731, 502) under the read's two lines and at (731, 510) under the
# load's three: (731, 506) is on both. Until the memory is read every pin has the colour of a
# filled one; once it is, the empty slot B1 the init colour (2D323B).
logging_copy "$bundle" "playlists warning"
rm -f "$log"
read_unmet="Could not read the memory from program 1 of page 1"
load_unmet="The selected preset never arrived \(slot 3\)"
# shellcheck disable=SC2046
XDG_DATA_HOME="$work/data" "$host" "$copy" "${synth_ready[@]}" "${bank1_filled[@]}" \
  sim "fault stall on" sim-mark click 735,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 00 00 00" \
  click "$(memory_pin_centre 0 3)" sim-log "IN  C0 03" \
  expect-file-line-within 30000 "$log" "$read_unmet" expect-file-line-within 30000 "$log" "$load_unmet" \
  "${popup_shown[@]}" editor first.png sim "fault stall off" sim-mark mark-screen \
  click 731,506 expect-changed 400,390,380,140 "${popup_shown[@]}" editor second.png \
  click 731,506 "${popup_gone[@]}" sim-log "IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00" \
  expect-pixel $(memory_pin 1 0)=2D323B editor read.png close-editor \
  > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed (a failure left untold?)"; }
cat run.txt
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
echo "librarian_read_and_load_fail: the memory's read and the load of slot A4 that both went" \
  "unanswered were each told, one after the other; the read's Retry read the memory"
