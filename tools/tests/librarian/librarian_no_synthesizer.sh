#!/usr/bin/env bash
# The librarian with no synthesizer at all (no simulator runs): the memory is never read, so
# "New Project From Memory" (134, 761) makes no project and "Send Project To Quartonyx" (722, 761)
# asks nothing about programs to erase; each says at once that the device is disconnected (the
# message popup, its left border E8A33D at (392, 460), in the plug-in's log of what it tells),
# and "Ok" (731, 502) closes it.
# Usage: librarian_no_synthesizer.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# A private port folder of its own that no synthesizer joins.
rm -rf "$work/ports"
mkdir -m 700 "$work/ports"
export QUARTONYX_VIRTUAL_MIDI_DIR="$work/ports"
logging_copy "$bundle" "gui notice" "playlists info"
told="The editor tells the user: Device was disconnected. Please plug in your device to try again."
XDG_DATA_HOME="$work/data" "$host" "$copy" editor open.png \
  click 735,20 expect-file-line "$log" "The memory is read once this instance holds the synthesizer" \
  file-mark "$log" click 134,761 "${popup_shown[@]}" expect-file-line "$log" "$told" editor from_memory.png \
  click 731,502 "${popup_gone[@]}" "${new_project[@]}" \
  file-mark "$log" click 722,761 "${popup_shown[@]}" expect-file-line "$log" "$told" editor send.png \
  click 731,502 "${popup_gone[@]}" close-editor
grep -q "asks the user" "$log" && fail "a question was asked: $(grep 'asks the user' "$log")"
grep -q "partially written" "$log" && fail "a partial write was told: $(grep 'partially written' "$log")"
projects="$work/data/Korvane/Presets/Quartonyx Connect/Playlists"
made=$(ls "$projects" 2>/dev/null | tr '\n' ' ')
[ "$made" = "New Project " ] || fail "the projects are \"$made\", not only the one made by \"New Project\""
echo "librarian_no_synthesizer: both memory actions said the device is disconnected, nothing asked or made"
