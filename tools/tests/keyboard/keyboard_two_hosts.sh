#!/bin/bash
# The controller keyboard follows the instance that holds the synthesizer, end to end with two host
# programs beside one synthesizer and one keyboard, as a user met it: host A starts first (its
# instance never holds the synthesizer) and the keyboard shows its preset, "Init"; host B, another
# process, connects. Host A is told that another program holds the synthesizer ("The controller
# keyboard follows the instance that holds the synthesizer" in its log); its header's Next, twice,
# then loads "Acid Line", then "Bell Tines", into its panel only, and the keyboard never shows
# host A's "Bell Tines". The keyboard's encoder (its first step lands on the first preset, as the
# header's first Next does) and validate load "Acid Line" on host B, which the synthesizer
# receives. Once host B has ended, the keyboard follows host A again and shows its "Bell Tines".
# Host A was once never told of the other program's Connect: the keyboard's screen showed host A's
# presets, which the synthesizer never got.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh inside
# with_keyboard.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
# A logging copy of the bundle for each host, the homes of both and their first starts.
two_hosts_keyboard_start "$@"
# Places at 100 %: Connect (1128, 20); the header's next arrow (275, 20).
# What the keyboard received while host B held the synthesizer, kept before host B ends.
( wait_file b-loaded.txt && cp "$QNX_KBD_LOG" keyboard-held.log && echo 1 > kept.txt ) &
keeper=$!
trap 'kill "$keeper" 2> /dev/null || true; keep_simulator_log' EXIT
# Host B, on a display of its own: connects once host A shows its preset on the keyboard; loads
# from the keyboard once host A has stepped; ends once the keyboard's log is kept.
"${home_b[@]}" bash "$here/../lib/own_display.sh" "$host" "$bundle_b" editor b-open.png "${welcome[@]}" \
  expect-file-line a-started.txt 1 click 1128,20 "${connected[@]}" "${synth_ready[@]}" write b-held.txt 1 \
  expect-file-line a-next.txt 1 kbd "turn 1" kbd-screen "screen.l1=Acid Line" \
  sim-mark kbd "click validate" sim-log "memory: preset written to bank 127 program 127" \
  write b-loaded.txt 1 expect-file-line kept.txt 1 close-editor > b.out 2>&1 &
b_pid=$!
a_status=0
"${home_a[@]}" "$host" "$bundle_a" editor a-open.png "${welcome[@]}" kbd-screen screen.l1=Init \
  write a-started.txt 1 expect-file-line b-held.txt 1 \
  expect-file-line "$log_a" "The controller keyboard follows the instance that holds the synthesizer" \
  "${inactive[@]}" click 275,20 expect-file-line "$log_a" "PreviousNextReloadTimer Selected : .*Acid Line" \
  click 275,20 expect-file-line "$log_a" "PreviousNextReloadTimer Selected : .*Bell Tines" \
  write a-next.txt 1 expect-file-line b-loaded.txt 1 kbd-screen "screen.l1=Bell Tines" \
  editor a-left.png close-editor > a.out 2>&1 || a_status=$?
b_status=0
wait "$b_pid" || b_status=$?
if [ $a_status -ne 0 ] || [ $b_status -ne 0 ]; then
  tell_hosts
  fail "the keyboard did not follow the program that holds the synthesizer"
fi
if kbd_received keyboard-held.log "Bell Tines" > bell-frames.log; then
  head -n 3 bell-frames.log >&2
  fail "the keyboard showed host A's preset while host B held the synthesizer"
fi
echo "keyboard_two_hosts: the keyboard followed the program that held the synthesizer, then the other once it let go"
