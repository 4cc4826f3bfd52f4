#!/bin/bash
# A controller keyboard that comes after the host program has started is found by the instance
# that holds the synthesizer, end to end with two host programs beside one synthesizer, as a user
# met it: host A starts, connects and its header's Next loads "Acid Line"; only then is the
# keyboard plugged in (its simulator started). The keyboard's screen then shows host A's
# "Acid Line"; host B, another process started after the keyboard, stays inactive beside it,
# and the keyboard still shows "Acid Line" while host B is up and never received host B's "Init".
# The keyboard was once looked for only as an instance started: host A never found it, and host
# B, started later, drove it although it did not hold the synthesizer.
# Arguments: test host, product bundle, work folder, keyboard simulator (run by with_simulator.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
late_keyboard_start "$@"
trap 'stop_keyboard; keep_simulator_log' EXIT
# Places at 100 %: Connect (1128, 20); the header's next arrow (275, 20).
"${home_a[@]}" "$host" "$bundle_a" editor a-open.png "${welcome[@]}" \
  click 1128,20 "${connected[@]}" "${synth_ready[@]}" \
  click 275,20 expect-file-line "$log_a" "PreviousNextReloadTimer Selected : .*Acid Line" write a-loaded.txt 1 \
  expect-file-line kbd-ready.txt 1 kbd-screen "screen.l1=Acid Line" write a-shown.txt 1 \
  expect-file-line b-up.txt 1 kbd-screen "screen.l1=Acid Line" write a-checked.txt 1 \
  editor a-left.png close-editor > a.out 2>&1 &
a_pid=$!
b_status=0
if wait_file a-loaded.txt; then
  : > "$QNX_KBD_LOG"
  plug_keyboard 1
  echo 1 > kbd-ready.txt
  if wait_file a-shown.txt; then
    before=$(wc -l < "$QNX_KBD_LOG")
    "${home_b[@]}" bash "$here/../lib/own_display.sh" "$host" "$bundle_b" editor b-open.png "${welcome[@]}" \
      expect-file-line "$log_b" "The controller keyboard follows the instance that holds the synthesizer" \
      "${inactive[@]}" write b-up.txt 1 expect-file-line a-checked.txt 1 close-editor > b.out 2>&1 || b_status=$?
    tail -n +"$((before + 1))" "$QNX_KBD_LOG" > keyboard-beside.log
  else
    b_status=1
    echo "host A never showed its preset on the keyboard that came later" > b.out
  fi
else
  b_status=1
  echo "host A never loaded its preset" > b.out
fi
a_status=0
wait "$a_pid" || a_status=$?
if [ $a_status -ne 0 ] || [ $b_status -ne 0 ]; then
  tell_hosts
  fail "the keyboard that came after the host did not follow the program that holds the synthesizer"
fi
if kbd_received keyboard-beside.log "Init" > init-frames.log; then
  head -n 3 init-frames.log >&2
  fail "the keyboard showed the preset of host B, which does not hold the synthesizer"
fi
echo "keyboard_after_host: the keyboard that came later follows the program that holds the synthesizer"
