#!/usr/bin/env bash
# Programs stored on the synthesizer while the librarian looks (run under with_simulator.sh), as a
# user does it. The header's Librarian button opens the page (the memory is read); a program is
# stored on the synthesizer (bank 3 A1); a second click on the button closes the page, as the
# Library and MIDI buttons close theirs, and a third opens it again and reads the memory: bank 3 A1
# shows in the grid. Then "New Project From Memory", "Send Project To Quartonyx" (the memory read,
# the question asked), and while the question is open another program is stored on the synthesizer
# (bank 3 A2, which the project leaves empty). "Ok" reads the memory again and, as the send would
# now erase that program, asks again, naming it; nothing is written before that second "Ok".
# The Librarian button once did neither close its page nor read the memory again, and the send's
# "Ok" wrote Init over the program stored while its question was open.
# Usage: librarian_store_while_open.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
logging_copy "$bundle" "gui notice"
# The welcome question's "No" (636, 502), its box over (600, 420) until it goes; the Librarian
# button (735, 20); a memory slot's mark 2D323B when it is empty, 3A404B when it holds a program
# (memory_pin); the panel at (514, 56) (262A31) while no page covers it; Bank 3 at (192, 94);
# "New Project From Memory" at (134, 761), its progress display's accent border at (392, 276) while
# it shows; "Send Project To Quartonyx" at (722, 761); the message popup's left border at
# (392, 460) while it is open, its text field at (592, 464), its "Ok" at (731, 502) under the plain
# question and at (731, 526) under one that names a program it erases. The memory's read ends with
# bank 8's last program (95); a copy of it reads program 0 of each bank in turn.
read_bank() { echo "IN  F0 00 20 6B 07 01 .. 03 19 0$1 00 00 F7"; }
copied=()
for bank in 1 2 3 4 5 6 7; do copied+=(sim-log "$(read_bank $bank)"); done
memory_read=(sim-log "IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00")
written_bank3="memory: preset written to bank 2"
XDG_DATA_HOME="$work/data" "$host" "$copy" editor open.png \
  sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" click 636,502 expect-pixel 600,420=1B1D22 \
  sim-mark click 735,20 "${memory_read[@]}" expect-pixel $(memory_pin 0 0)=2D323B \
  sim "store 2 0 Stored While Open" \
  click 735,20 expect-pixel 514,56=262A31 editor closed.png \
  sim-mark click 735,20 "${memory_read[@]}" click 192,94 expect-pixel $(memory_pin 0 0)=3A404B editor reopened.png \
  sim-mark click 134,761 "${popup_shown[@]}" click 592,464 key return expect-pixel 392,276=E8A33D \
  "${copied[@]}" expect-not-pixel 392,276=E8A33D \
  sim-mark click 722,761 "${memory_read[@]}" "${popup_shown[@]}" editor question.png \
  sim "store 2 1 Stored While Asked" file-mark "$log" \
  sim-mark click 731,502 "${memory_read[@]}" \
  expect-file-line "$log" "The memory changed while the send's question was open: asked again" \
  "${popup_shown[@]}" editor asked-again.png sim-silent "$written_bank3" \
  click 731,526 "${popup_gone[@]}" sim-log "$written_bank3 program 1$" close-editor \
  > run.out 2>&1 || { cat run.out >&2; tail -n 40 "$log" >&2; fail "the librarian did not follow what was stored on the synthesizer"; }
tr '\n' ' ' < "$log" | grep -q "asked again.*The editor asks the user: [^|]*1 program of the Quartonyx will be erased[^|]*: Bank 3 A2\." \
  || fail "the second question did not name the program stored while the first was open: $(grep 'asks the user' "$log" || true)"
echo "librarian_store_while_open: the Librarian button closed and read again, and the send asked again about the program stored meanwhile"
