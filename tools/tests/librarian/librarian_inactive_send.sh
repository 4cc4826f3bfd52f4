#!/usr/bin/env bash
# Send Project in an instance that does not hold the synthesizer (a plug-in host's new instance
# beside the simulator, before its Connect): the send says at once what is true, the header's own
# "Inactive: another instance or none uses the synthesizer" (the message popup, its left border
# E8A33D at (392, 460), in the plug-in's log of what it tells), asks nothing about programs to
# erase, and writes nothing; "Ok" (731, 502) closes it. It once said "Device was disconnected",
# with the synthesizer plugged in and held by another instance. Its "My Quartonyx" grid, which
# it does not read, says so in place of blank slots: text in (120, 404, 250, 36), right of the
# row letters.
# Usage: librarian_inactive_send.sh <test host> <bundle> <work folder> (run by with_simulator.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
logging_copy "$bundle" "gui notice" "playlists info"
trap keep_simulator_log EXIT
told="The editor tells the user: Inactive: another instance or none uses the synthesizer"
XDG_DATA_HOME="$work/data" "$host" "$copy" expect-pixel 1100,12=E8A33D editor open.png \
  click 735,20 expect-file-line "$log" "The memory is read once this instance holds the synthesizer" \
  "${new_project[@]}" expect-text 120,404,250,36 150 editor grid.png \
  sim-mark file-mark "$log" click 722,761 "${popup_shown[@]}" expect-file-line "$log" "$told" \
  editor send.png click 731,502 "${popup_gone[@]}" sim-silent "IN  F0" close-editor
grep -q "Device was disconnected" "$log" && fail "the send said: $(grep 'Device was disconnected' "$log" | head -n 1)"
grep -q "asks the user" "$log" && fail "a question was asked: $(grep 'asks the user' "$log")"
echo "librarian_inactive_send: the inactive instance's send said it is inactive, asked nothing and sent nothing"
