#!/bin/bash
# A session saved by an instance that left the synthesizer to another one is reopened alone and
# leaves the synthesizer alone, end to end with two host programs, as a user does it, in both
# ways an instance comes to leave it: host B opened beside host A, which holds the synthesizer;
# and host B connected, then lost the synthesizer to host A's Connect. Host B's session is saved
# and both close; the synthesizer's Steiner Cutoff (NRPN 24) is set to 12000 of 16383. A new host
# reopens B's session by itself: its header offers Connect (inactive), it writes nothing into the
# synthesizer's edit buffer, and the synthesizer keeps its cutoff. Such a session once took the
# synthesizer on its reopening and wrote its Init over the synthesizer's sound.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
# A copy of the bundle that logs the synthesizer's hold ("midi" from "info" on) into plugin.log.
logging_copy "$bundle" "midi info"
bundle=$copy
trap keep_simulator_log EXIT
# Places at 100 %: Connect (1128, 20).
. "$here/../lib/two_hosts_start.sh"
# The edit buffer's write (its program dump, single or layered).
write_edit_buffer="IN  F0 00 20 6B 07 01 .. 03 (19|52)"
# Each case: host A and host B as the case has them (B on a display of its own), then the reopening.
for case in beside lost; do
  rm -f ./*.txt
  if [ "$case" = beside ]; then
    first=a
    a_cmds=(editor a-open.png "${welcome[@]}" click 1128,20 "${connected[@]}" "${synth_ready[@]}"
      write a-held.txt 1 expect-file-line b-saved.txt 1 close-editor)
    b_cmds=(editor b-open.png "${welcome[@]}" "${inactive[@]}" save "b-$case.bin" write b-saved.txt 1 close-editor)
  else
    first=b
    b_cmds=(editor b-open.png "${welcome[@]}" click 1128,20 "${connected[@]}" "${synth_ready[@]}"
      write b-held.txt 1 expect-file-line a-held.txt 1 "${inactive[@]}" save "b-$case.bin" write b-saved.txt 1
      close-editor)
    a_cmds=(editor a-open.png "${welcome[@]}" click 1128,20 "${connected[@]}" write a-held.txt 1
      expect-file-line b-saved.txt 1 close-editor)
  fi
  status=0
  if [ $first = a ]; then
    "${home_a[@]}" "$host" "$bundle" "${a_cmds[@]}" > "a-$case.out" 2>&1 &
    pid=$!
    wait_file a-held.txt && "${home_b[@]}" bash "$here/../lib/own_display.sh" "$host" "$bundle" "${b_cmds[@]}" \
      > "b-$case.out" 2>&1 || status=1
  else
    "${home_b[@]}" bash "$here/../lib/own_display.sh" "$host" "$bundle" "${b_cmds[@]}" > "b-$case.out" 2>&1 &
    pid=$!
    wait_file b-held.txt && "${home_a[@]}" "$host" "$bundle" "${a_cmds[@]}" > "a-$case.out" 2>&1 || status=1
  fi
  wait "$pid" || status=1
  if [ $status -ne 0 ]; then
    cat "a-$case.out" "b-$case.out" >&2 2> /dev/null || true
    fail "$case: host B's session was not saved beside host A's holder"
  fi
  # Host B's session reopened alone, beside the synthesizer with its own sound.
  "${home_b[@]}" "$host" "$bundle" sim "poke 24 12000" sim-hold 24=11999:12001 20 \
    editor c-open.png "${welcome[@]}" sim-mark load "b-$case.bin" "${inactive[@]}" sim-silent "$write_edit_buffer" \
    sim-hold 24=11999:12001 1 editor "c-$case.png" close-editor > "c-$case.out" 2>&1 \
    || { cat "c-$case.out" >&2; fail "$case: the session reopened alone took the synthesizer"; }
done
echo "two_hosts_reopen_left: a session saved beside another program's holder leaves the synthesizer alone when reopened"
