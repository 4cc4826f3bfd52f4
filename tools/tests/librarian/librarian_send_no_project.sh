#!/usr/bin/env bash
# "Send Project To Quartonyx" before any project is chosen (run under with_simulator.sh): the
# librarian of a fresh library shows the memory and no project; the send says at once that no
# project is chosen (the message popup, its left border E8A33D at (392, 460), and the plug-in's log
# of what it tells), reads and writes nothing of the memory, and its "Ok" closes it. It once did
# nothing and said nothing.
# Usage: librarian_send_no_project.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
logging_copy "$bundle" "gui notice"
trap keep_simulator_log EXIT
told="The editor tells the user: No project is chosen, so nothing was sent"
# "Send Project To Quartonyx" at (722, 761); the popup's "Ok" at (731, 510) under its three lines.
# Nothing of the memory is read (requests "03 19") nor written (programs of banks 1 to 8, "03 52 0");
# the standalone program may send its own sound into the edit buffer meanwhile ("03 52 7F 7F").
XDG_DATA_HOME="$work/data" "$host" "$copy" "${synth_ready[@]}" "${librarian_open[@]}" \
  sim-mark file-mark "$log" click 722,761 "${popup_shown[@]}" expect-file-line "$log" "$told" editor told.png \
  click 731,510 "${popup_gone[@]}" sim-silent "IN  F0 00 20 6B 07 01 .. 03 19" \
  sim-silent "IN  F0 00 20 6B 07 01 .. 03 52 0" close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; fail "the send without a project did not say so (or the host's commands failed)"; }
grep -q "asks the user" "$log" && fail "a question was asked: $(grep 'asks the user' "$log")"
echo "librarian_send_no_project: the send without a project said so and sent nothing"
