#!/bin/bash
# The instance closed while the librarian copies the synthesizer's memory into a new project over
# a slow link (run under with_simulator.sh): the synthesizer answers every message 300 ms late, so
# each program's read (about 300 chunks) would take a minute and a half and the whole memory an
# afternoon. The close cuts the copy short at once, tells the synthesizer to abandon the read, says
# so in the plug-in's log, and ends before hosts take the plug-in for hung (no "has run for more
# than" of the message thread's call); the copy read no program whole, so the project it made at
# its start is taken away again; and the next instance opens and connects as ever.
# Usage: slow_link_librarian_close.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
logging_copy "$bundle" "midi info" "preset info" "playlists info" "database notice" "exit debug"
# Places at 100 %: Connect (1128, 20), the welcome question's "No" (636, 502), "New Project From
# Memory" (134, 761) with its name question (text field at (592, 464)), the transfer's progress
# display with its accent border at (392, 276) while it shows. The copy reads program 0 of bank 1
# first: its data block (block 1) is under way once the synthesizer was asked for it and the
# plug-in has acknowledged its start and first chunk. Then the instance is closed as a host closes
# it (reopen: the instance goes, a new one comes).
read_data="IN  F0 00 20 6B 07 01 .. 03 19 00 00 01 F7"
acknowledged="IN  F0 00 20 6B 07 01 .. 01 18"
QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/data" "$host" "$copy" "${bank1_filled[@]}" \
  expect-file-line "$log" "The preset library is ready" editor open.png \
  click 1128,20 "${synth_ready[@]}" "${librarian_open[@]}" \
  expect-pixel $(memory_pin 0 0)=3A404B expect-pixel $(memory_pin 0 7)=3A404B \
  sim "fault delay 300" sim-mark click 134,761 "${popup_shown[@]}" click 592,464 key return \
  expect-pixel 392,276=E8A33D sim-log "$read_data" sim-log "$acknowledged" sim-log "$acknowledged" file-mark "$log" \
  reopen expect-file-line "$log" "the copy into the project .* was cut short" \
  sim "fault delay 0" sim-mark editor reopened.png click 1128,20 "${synth_ready[@]}" close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; keep_simulator_log; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
keep_simulator_log
closed_within_patience run.txt "$log"
# How long the close took, from the instance's terminate to its end (the plug-in's own clock; the
# longest of the host's instances).
closed=$(awk -F'|' '/In : .*terminate/ { start = $2 } /Out : .*terminate/ && start != "" {
  if ($2 - start > longest) longest = $2 - start; start = "" } END { if (start == "") print longest + 0 }' "$log")
[ -n "$closed" ] || fail "the log has no terminate of the closed instance"
echo "slow_link_librarian_close: the close took $closed ms"
# The synthesizer was told to abandon the read cut short (and kept nothing of it half sent).
sed -n '/CMD fault delay 300/,/CMD fault delay 0/p' simulator.log > slow.log
[ -s slow.log ] || fail "the simulator's log has no slow stretch"
grep -q "read abandoned by the plug-in" slow.log || fail "the synthesizer was not told to abandon the read"
# The project made at the start of the copy is gone again: the copy was cut short in its first
# program, so nothing of the memory was read.
file="$(project_file "$work/data" "New Project")"
[ ! -e "$file" ] || fail "a project is left of a copy cut short in its first program: $(cat "$file")"
echo "slow_link_librarian_close: the close cut the memory's copy short at once and the next instance connects"
