#!/bin/bash
# Connect clicked in two host programs in turn, each the moment its header offers it, end to end
# beside one synthesizer. Host A holds; host B clicks Connect, and host A clicks it again as soon
# as it has let go, while host B's take is still on its way to the synthesizer; then the other
# way round (host B takes the synthesizer, host A clicks, host B clicks again at once). Each time
# the program clicked last holds: its header says connected and its drag of the Steiner Cutoff
# reaches the synthesizer, whose edit buffer holds the panel's value (NRPN 24); the other's take
# ends (its log says so), its header offers Connect and its drag of the Resonance (NRPN 26)
# reaches nothing. Once a Connect whose request came while the other's take had the lock and did
# not listen yet was never asked again: it ended unmet at its bound and the click was lost.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
# A logging copy of the bundle for each host: the synthesizer's hold ("midi" from "info" on).
host_copies
trap keep_simulator_log EXIT
# Places at 100 %: Connect (1128, 20); Steiner Cutoff (847, 98) and Resonance (905, 98); a drag of
# 25 px moves a knob by a tenth (upwards at most 95 px a drag, inside the window).
. "$here/../lib/two_hosts_start.sh"
# What a take that did not end holding writes in its program's log: it ended unmet, or it was met
# and then let go for the later Connect.
take_ended="stays with the instance of another program|of another program took the synthesizer"
top=(drag 847,98 0,-95 drag 847,98 0,-95 drag 847,98 0,-95 expect-between Steiner_Cutoff=0.999:1 sim-hold 24=16380:16383 20)
bottom=(drag 847,98 0,300 expect-between Steiner_Cutoff=0:0.001 sim-hold 24=0:3 20)
quiet=(sim-mark drag 905,98 0,-25 sim-silent "IN  B0 62 1A")
# Host B, on a display of its own.
"${home_b[@]}" bash "$here/../lib/own_display.sh" "$host" "$bundle_b" editor b-open.png "${welcome[@]}" \
  write b-opened.txt 1 expect-file-line a-held.txt 1 "${inactive[@]}" \
  file-mark "$log_b" click 1128,20 write b-clicked.txt 1 expect-file-line "$log_b" "$take_ended" \
  expect-file-line a-clicked.txt 1 write b-settled.txt 1 expect-file-line a-first.txt 1 "${inactive[@]}" \
  "${quiet[@]}" editor b-left.png \
  click 1128,20 "${connected[@]}" "${synth_ready[@]}" write b-held.txt 1 \
  expect-file-line a-clicked-2.txt 1 "${inactive[@]}" click 1128,20 write b-clicked-2.txt 1 \
  expect-file-line a-settled-2.txt 1 "${connected[@]}" "${synth_ready[@]}" "${bottom[@]}" editor b-holds.png \
  write b-second.txt 1 expect-file-line a-quiet-2.txt 1 close-editor > b.out 2>&1 &
b_pid=$!
a_status=0
if wait_file b-opened.txt; then
  "${home_a[@]}" "$host" "$bundle_a" editor a-open.png "${welcome[@]}" \
    click 1128,20 "${connected[@]}" "${synth_ready[@]}" write a-held.txt 1 \
    expect-file-line b-clicked.txt 1 "${inactive[@]}" click 1128,20 write a-clicked.txt 1 \
    expect-file-line b-settled.txt 1 "${connected[@]}" "${synth_ready[@]}" "${top[@]}" editor a-holds.png \
    write a-first.txt 1 expect-file-line b-held.txt 1 "${inactive[@]}" \
    file-mark "$log_a" click 1128,20 write a-clicked-2.txt 1 expect-file-line "$log_a" "$take_ended" \
    expect-file-line b-clicked-2.txt 1 write a-settled-2.txt 1 expect-file-line b-second.txt 1 "${inactive[@]}" \
    "${quiet[@]}" editor a-left.png write a-quiet-2.txt 1 close-editor > a.out 2>&1 || a_status=$?
else
  echo "host B did not open its editor within 120 s" >&2
  a_status=1
fi
b_status=0
wait "$b_pid" || b_status=$?
if [ $a_status -ne 0 ] || [ $b_status -ne 0 ]; then
  tell_hosts
  fail "the program whose Connect was clicked last did not end holding the synthesizer (A $a_status, B $b_status)"
fi
echo "two_hosts_quick_connects: the Connect clicked last holds, whichever program clicked it"
