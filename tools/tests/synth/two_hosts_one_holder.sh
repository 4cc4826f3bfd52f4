#!/bin/bash
# One instance on the machine holds the synthesizer, end to end with two host programs beside it,
# as a user does it: host A connects; host B (another process, on its own display) connects a
# little later and drags the Steiner Resonance; host A drags the Steiner Cutoff. Host B's header
# says connected and its Resonance (NRPN 26) reaches the synthesizer; host A's header offers
# Connect again (it went inactive) and its Cutoff drag (NRPN 24) never reaches the synthesizer.
# Then host A's Connect takes the synthesizer back: host B offers Connect, and A's drag arrives.
# Each Connect once took the synthesizer within its own program only: both headers said
# "Synthesizer connected" and both edits reached the synthesizer.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
# A copy of the bundle that logs the synthesizer's hold ("midi" from "info" on) into plugin.log.
logging_copy "$bundle" "midi info"
bundle=$copy
trap keep_simulator_log EXIT
# Places at 100 %: Connect (1128, 20); Steiner Cutoff (847, 98) and Resonance (905, 98), a drag of
# 25 px up moves each by a tenth.
. "$here/../lib/two_hosts_start.sh"
# Host B, on a display of its own, waits for host A's Connect, then connects and drags.
"${home_b[@]}" bash "$here/../lib/own_display.sh" "$host" "$bundle" editor b-open.png "${welcome[@]}" \
  write b-opened.txt 1 expect-file-line a-opened.txt 1 expect-file-line a-held.txt 1 "${inactive[@]}" \
  click 1128,20 "${connected[@]}" "${synth_ready[@]}" editor b-held.png write b-held.txt 1 \
  sim-mark drag 905,98 0,-25 expect-between Steiner_Resonance=0.09:0.11 sim-log "IN  B0 62 1A" \
  write b-dragged.txt 1 expect-file-line a-quiet.txt 1 expect-file-line a-back.txt 1 "${inactive[@]}" \
  editor b-left.png close-editor > b.out 2>&1 &
b_pid=$!
a_status=0
if wait_file b-opened.txt; then
  "${home_a[@]}" "$host" "$bundle" editor a-open.png "${welcome[@]}" write a-opened.txt 1 \
    click 1128,20 "${connected[@]}" "${synth_ready[@]}" write a-held.txt 1 \
    expect-file-line b-held.txt 1 "${inactive[@]}" editor a-left.png expect-file-line b-dragged.txt 1 \
    sim-mark drag 847,98 0,-25 expect-between Steiner_Cutoff=0.09:0.11 sim-silent "IN  B0 62 18" \
    write a-quiet.txt 1 click 1128,20 "${connected[@]}" "${synth_ready[@]}" \
    drag 847,98 0,-25 expect-between Steiner_Cutoff=0.19:0.21 sim-log "IN  B0 62 18" \
    write a-back.txt 1 close-editor > a.out 2>&1 || a_status=$?
else
  echo "host B did not open its editor within 120 s" >&2
  a_status=1
fi
b_status=0
wait "$b_pid" || b_status=$?
if [ $a_status -ne 0 ] || [ $b_status -ne 0 ]; then
  echo "--- host A" >&2
  cat a.out >&2 2> /dev/null || true
  echo "--- host B" >&2
  cat b.out >&2
  grep -a "another program\|let go\|let it go" "$log" >&2 || true
  fail "two host programs did not leave the synthesizer to one instance"
fi
echo "two_hosts_one_holder: Connect in either program takes the synthesizer, the other goes inactive"
