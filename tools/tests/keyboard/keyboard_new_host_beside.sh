#!/bin/bash
# A host program started beside another's holder leaves the controller keyboard to that holder,
# end to end with two host programs beside one synthesizer and one keyboard, as a user met it:
# host A connects, its header's Next loads "Acid Line" and the keyboard's screen shows it. Then
# host B, another process, starts beside it and stays inactive (it never connects). Once host B
# is fully up (its log says whom its keyboard follows, after its keyboard was found), and again
# once it has ended, the keyboard's screen still shows host A's "Acid Line", and the keyboard
# never received host B's "Init".
# Host B's start once showed its own preset on the keyboard before it knew that another program
# held the synthesizer: the keyboard kept "Init" while its encoder and Select drove host A.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh inside
# with_keyboard.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
# A logging copy of the bundle for each host, the homes of both and their first starts.
two_hosts_keyboard_start "$@"
# Places at 100 %: Connect (1128, 20); the header's next arrow (275, 20).
trap 'keep_simulator_log' EXIT
# Host A: holds the synthesizer and shows "Acid Line" on the keyboard; once host B is up, and
# once it has ended, the keyboard still shows it.
"${home_a[@]}" "$host" "$bundle_a" editor a-open.png "${welcome[@]}" \
  click 1128,20 "${connected[@]}" "${synth_ready[@]}" \
  click 275,20 expect-file-line "$log_a" "PreviousNextReloadTimer Selected : .*Acid Line" \
  kbd-screen "screen.l1=Acid Line" write a-shown.txt 1 \
  expect-file-line b-up.txt 1 kbd-screen "screen.l1=Acid Line" write a-checked.txt 1 \
  expect-file-line b-ended.txt 1 kbd-screen "screen.l1=Acid Line" \
  editor a-left.png close-editor > a.out 2>&1 &
a_pid=$!
b_status=0
if wait_file a-shown.txt; then
  # What the keyboard received before host B started.
  before=$(wc -l < "$QNX_KBD_LOG")
  # Host B starts only now: its instance is made as the host program starts.
  "${home_b[@]}" bash "$here/../lib/own_display.sh" "$host" "$bundle_b" editor b-open.png "${welcome[@]}" \
    expect-file-line "$log_b" "The controller keyboard follows the instance that holds the synthesizer" \
    "${inactive[@]}" write b-up.txt 1 expect-file-line a-checked.txt 1 close-editor > b.out 2>&1 || b_status=$?
  echo 1 > b-ended.txt
  tail -n +"$((before + 1))" "$QNX_KBD_LOG" > keyboard-beside.log
else
  b_status=1
  echo "host A never showed its preset on the keyboard" > b.out
fi
a_status=0
wait "$a_pid" || a_status=$?
if [ $a_status -ne 0 ] || [ $b_status -ne 0 ]; then
  tell_hosts
  fail "the keyboard did not stay with the program that holds the synthesizer"
fi
if kbd_received keyboard-beside.log "Init" > init-frames.log; then
  head -n 3 init-frames.log >&2
  fail "the keyboard showed the preset of host B, which does not hold the synthesizer"
fi
echo "keyboard_new_host_beside: the keyboard stayed with the program that holds the synthesizer"
