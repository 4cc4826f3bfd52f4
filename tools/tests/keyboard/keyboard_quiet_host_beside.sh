#!/bin/bash
# A host program started beside another's holder, without its editor and never connecting, sends
# the controller keyboard nothing, end to end with two host programs beside one synthesizer and
# one keyboard, as a user met it: host A connects, its header's Next loads "Acid Line" and the
# keyboard's screen shows it. Then host B, another process, starts without an editor and ends
# once its log says whom its keyboard follows. The keyboard received nothing of host B's:
# not its "Init", not the message that takes the keyboard into its plug-in mode as host B opened
# the keyboard's port, not the one that takes it out of that mode as host B ended. Afterwards the
# keyboard is still in its plug-in mode and shows host A's "Acid Line".
# Host B once sent its opening and closing messages whatever the keyboard followed: the keyboard
# left the plug-in mode that host A drove it in, and host A's screen was gone.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh inside
# with_keyboard.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
# A logging copy of the bundle for each host, the homes of both and their first starts.
two_hosts_keyboard_start "$@"
# Places at 100 %: Connect (1128, 20); the header's next arrow (275, 20).
trap 'keep_simulator_log' EXIT
# Host A: holds the synthesizer and shows "Acid Line" on the keyboard; once host B has ended, the
# keyboard is in its plug-in mode and shows it still.
"${home_a[@]}" "$host" "$bundle_a" editor a-open.png "${welcome[@]}" \
  click 1128,20 "${connected[@]}" "${synth_ready[@]}" \
  click 275,20 expect-file-line "$log_a" "PreviousNextReloadTimer Selected : .*Acid Line" \
  kbd-screen "screen.l1=Acid Line" kbd-screen mode=1 write a-shown.txt 1 \
  expect-file-line b-ended.txt 1 kbd-screen mode=1 kbd-screen "screen.l1=Acid Line" \
  editor a-left.png close-editor > a.out 2>&1 &
a_pid=$!
b_status=0
if wait_file a-shown.txt; then
  # What the keyboard received before host B started.
  before=$(wc -l < "$QNX_KBD_LOG")
  # Host B: no editor, no Connect; it ends once it has decided whom the keyboard follows.
  "${home_b[@]}" "$host" "$bundle_b" \
    expect-file-line "$log_b" "The controller keyboard follows the instance that holds the synthesizer" \
    > b.out 2>&1 || b_status=$?
  tail -n +"$((before + 1))" "$QNX_KBD_LOG" > keyboard-beside.log
  echo 1 > b-ended.txt
else
  b_status=1
  echo "host A never showed its preset on the keyboard" > b.out
fi
a_status=0
wait "$a_pid" || a_status=$?
if [ $a_status -ne 0 ] || [ $b_status -ne 0 ]; then
  tell_hosts
  echo "--- what the keyboard received while host B ran" >&2
  cat keyboard-beside.log >&2 || true
  fail "the keyboard did not stay with the program that holds the synthesizer"
fi
# Host A may show its "Acid Line" again meanwhile; host B's "Init" (as the keyboard's frames
# carry it) and the plug-in mode's messages (property 7E) are host B's.
if kbd_received keyboard-beside.log "Init" > /dev/null || grep -q "^ *[0-9]* IN F0 00 20 6B 7F 42 00 02 7E" keyboard-beside.log; then
  grep "IN " keyboard-beside.log | head -n 5 >&2
  fail "host B, which does not hold the synthesizer, sent the keyboard messages"
fi
echo "keyboard_quiet_host_beside: host B sent the keyboard nothing"
