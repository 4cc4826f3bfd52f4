#!/usr/bin/env bash
# The question before "Send Project To Quartonyx" says what the send erases (run under
# with_simulator.sh): bank 1 of the simulated synthesizer holds eight presets, a new project gets
# one of them in A1 by a drag. The question names the seven programs the project's empty slots
# erase ("7 programs ... Bank 1 A2-A8", in the plug-in's log of what it asks, and on screen), and
# nothing is written before "Ok"; after it the synthesizer stores A1 to A8 (A1 the preset, A2-A8
# emptied) and no other program.
# Then what a user stores on the synthesizer itself is asked about too: with the Librarian open,
# two programs are stored on the synthesizer (bank 1 A2 and A3), "New Project From Memory" makes a
# project of the memory, a third program is stored (bank 3 A1); the Librarian page closed and
# opened again reads the memory (bank 3 A1 shows in the grid), and "Send Project To Quartonyx"
# reads it once more before its question, which names bank 3 A1 alone; "Ok" then empties it.
# Usage: librarian_send_question.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# A copy of the bundle that logs into the work folder, the questions it asks among the rest.
logging_copy "$bundle" "gui notice"
offset() { echo "$(($3 - $1)),$(($4 - $2))"; }
from=$(memory_pin_centre 0 0)
to=$(project_pin_centre 0 0)
# The welcome question's "No" (636, 502), its box over (600, 420) until it goes; the message
# popup's left border at (392, 460) while it is open, its text field at (592, 464), its "Ok" at
# (731, $ok); "Send Project To Quartonyx" at (722, 761); the pointer away from the grids at
# (300, 880); a write into bank 1 of the memory.
ok=${QNX_SEND_QUESTION_OK_Y:-530}
write_bank1="IN  F0 00 20 6B 07 01 .. 03 52 00"
XDG_DATA_HOME="$work/data" "$host" "$copy" "${bank1_filled[@]}" editor open.png \
  sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" click 636,502 expect-pixel 600,420=1B1D22 \
  click 735,20 expect-pixel $(memory_pin 0 0)=3A404B expect-pixel $(memory_pin 0 7)=3A404B \
  click 1036,63 expect-pixel 392,460=E8A33D click 592,464 key return expect-not-pixel 392,460=E8A33D \
  drag "$from" "$(offset ${from/,/ } ${to/,/ })" pointer-move 300,880 expect-pixel $(project_pin 0 0)=3A404B \
  sim-mark click 722,761 expect-pixel 392,460=E8A33D editor question.png sim-silent "$write_bank1" \
  click 731,$ok expect-not-pixel 392,460=E8A33D \
  sim-log "memory: preset written to bank 0 program 0$" sim-log "memory: preset written to bank 0 program 7$" \
  sim-silent "memory: preset written to bank [1-7]|memory: preset written to bank 0 program ([89]|[1-9][0-9])$" \
  editor sent.png close-editor
# The question's lines follow each other in the log.
tr '\n' ' ' < "$log" | grep -q "The editor asks the user: [^|]*7 programs of the Quartonyx will be erased[^|]*: Bank 1 A2-A8\." \
  || fail "the question did not name the seven programs it erases: $(grep 'asks the user' "$log" || true)"
echo "librarian_send_question: the question named the programs A2-A8 that the send then erased"

# The second run, in a library of its own. "New Project From Memory" at (134, 761), its progress
# display's accent border at (392, 276) while it shows; the Librarian page's close button at
# (1142, 63), after which the panel shows at (514, 56) (262A31); Bank 3 at (192, 94). The memory's
# read ends with bank 8's last program (95), a copy of it reads program 0 of each bank in turn.
read_bank() { echo "IN  F0 00 20 6B 07 01 .. 03 19 0$1 00 00 F7"; }
copied=()
for bank in 1 2 3 4 5 6 7; do copied+=(sim-log "$(read_bank $bank)"); done
memory_read=(sim-log "IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00")
XDG_DATA_HOME="$work/data2" "$host" "$copy" editor open2.png \
  sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" click 636,502 expect-pixel 600,420=1B1D22 \
  sim-mark click 735,20 "${memory_read[@]}" expect-pixel $(memory_pin 0 0)=3A404B \
  sim "store 0 1 Stored One" sim "store 0 2 Stored Two" \
  sim-mark click 134,761 expect-pixel 392,460=E8A33D click 592,464 key return expect-pixel 392,276=E8A33D \
  "${copied[@]}" expect-not-pixel 392,276=E8A33D expect-pixel $(project_pin 0 2)=3A404B \
  sim "store 2 0 Stored Three" click 1142,63 expect-pixel 514,56=262A31 \
  sim-mark click 735,20 "${memory_read[@]}" click 192,94 expect-pixel $(memory_pin 0 0)=3A404B editor reopened.png \
  sim-mark click 722,761 "${memory_read[@]}" expect-pixel 392,460=E8A33D editor question2.png \
  click 731,$ok expect-not-pixel 392,460=E8A33D sim-log "memory: preset written to bank 2 program 0$" \
  close-editor
tr '\n' ' ' < "$log" | grep -q "The editor asks the user: [^|]*1 program of the Quartonyx will be erased[^|]*: Bank 3 A1\." \
  || fail "the question did not name the program stored on the synthesizer: $(grep 'asks the user' "$log" || true)"
echo "librarian_send_question: a program stored on the synthesizer was read when the page opened again and named by the question"
