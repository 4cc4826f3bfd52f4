#!/bin/bash
# The controller keyboard after the program that holds the synthesizer is killed, end to end with
# two host programs of one user (one runtime folder, as on one machine) beside one synthesizer and
# one keyboard: host A starts first and never holds the synthesizer; host B, another process,
# connects. Host A leaves the keyboard to host B ("The controller keyboard follows the instance
# that holds the synthesizer" in its log), and its header's Next loads "Acid Line" into its panel
# only. Host B is then killed (SIGKILL: it tells nobody). Host A learns that nobody holds the
# synthesizer any more: its keyboard follows it again ("The controller keyboard follows this
# instance") and shows its "Acid Line"; its Connect then takes the synthesizer, which pings.
# Once a killed holder told nobody: the keyboard went on driving host A while its screen kept the
# dead holder's preset.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh inside
# with_keyboard.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
# A logging copy of the bundle for each host, the homes of both and their first starts.
two_hosts_keyboard_start "$@"
# Places at 100 %: Connect (1128, 20); the header's next arrow (275, 20).
# Host B is killed once host A has stepped; host A goes on once it is gone.
( wait_file a-next.txt && wait_file b.pid && kill -KILL "$(cat b.pid)" && echo 1 > b-killed.txt ) &
killer=$!
trap 'kill "$killer" 2> /dev/null || true; keep_simulator_log' EXIT
# Host B, on a display of its own, as the process whose id is written (the shell gives its id to
# the host it becomes): connects once host A has started and its header offers Connect, then
# waits to be killed.
"${home_b[@]}" bash "$here/../lib/own_display.sh" bash -c 'echo $$ > b.pid; exec "$@"' host-b "$host" "$bundle_b" \
  editor b-open.png "${welcome[@]}" expect-file-line a-started.txt 1 "${inactive[@]}" click 1128,20 "${connected[@]}" \
  "${synth_ready[@]}" write b-held.txt 1 wait 120000 > b.out 2>&1 &
b_runner=$!
a_status=0
"${home_a[@]}" "$host" "$bundle_a" editor a-open.png "${welcome[@]}" kbd-screen screen.l1=Init \
  write a-started.txt 1 expect-file-line b-held.txt 1 \
  expect-file-line "$log_a" "The controller keyboard follows the instance that holds the synthesizer" \
  "${inactive[@]}" file-mark "$log_a" click 275,20 expect-file-line "$log_a" "PreviousNextReloadTimer Selected : .*Acid Line" \
  write a-next.txt 1 expect-file-line b-killed.txt 1 \
  expect-file-line "$log_a" "The controller keyboard follows this instance" kbd-screen "screen.l1=Acid Line" \
  editor a-left.png click 1128,20 "${connected[@]}" "${synth_ready[@]}" editor a-connected.png close-editor \
  > a.out 2>&1 || a_status=$?
# Host B is killed by now, unless host A failed before it stepped: then it goes at once, rather
# than at the end of its wait, and the failure is told while its logs are fresh.
if [ $a_status -ne 0 ] && [ ! -e b-killed.txt ] && [ -s b.pid ] && kill -0 "$b_runner" 2> /dev/null; then
  kill -KILL "$(cat b.pid)" 2> /dev/null || true
fi
wait "$b_runner" 2> /dev/null || true
if [ $a_status -ne 0 ]; then
  tell_hosts
  fail "host A did not follow the synthesizer's holder after that one was killed"
fi
[ -e b-killed.txt ] || fail "host B was not killed"
echo "keyboard_holder_killed: after the holder was killed the keyboard followed the program beside it, whose Connect took the synthesizer"
