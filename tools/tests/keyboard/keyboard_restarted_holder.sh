#!/bin/bash
# The controller keyboard after the holder was killed and started again, end to end with two host
# programs of one user beside one synthesizer and one keyboard: host A connects; host B beside it,
# inactive, steps its header's Next to "Acid Line" (its panel only). Host A is killed (SIGKILL: it
# tells nobody) and started again (host N, with A's home and its "Init"); host B's keyboard follows
# it once nobody holds the synthesizer, and shows its "Acid Line". Host B's Connect then comes once
# host N shows "Init" on the keyboard (case "started") or while host N starts (case "starting"):
# the keyboard ends on host B's "Acid Line", host N leaves the keyboard to host B, and after host
# B's last "Acid Line" the keyboard received no "Init". Once a screen that the restarted program
# sent after host B had shown its preset, and before it had read the note of host B's take, won.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh inside
# with_keyboard.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
two_hosts_keyboard_start "$@"
main=$work
trap keep_simulator_log EXIT
# Places at 100 %: Connect (1128, 20); the header's next arrow (275, 20).
for case in started starting; do
  fresh_folder "$main/$case"
  before=$(wc -l < "$QNX_KBD_LOG")
  if [ $case = started ]; then
    n_shown=(kbd-screen screen.l1=Init)
    b_before_connect=(expect-file-line n-shown.txt 1)
  else
    n_shown=()
    b_before_connect=(expect-file-line n-launched.txt 1)
  fi
  ( wait_file b-shown-first.txt && wait_file a.pid && kill -KILL "$(cat a.pid)" && echo 1 > a-killed.txt ) &
  killer=$!
  # Host A, on a display of its own, as the process whose id is written: connects, then runs its
  # message loop until it is killed.
  "${home_a[@]}" bash "$here/../lib/own_display.sh" bash -c 'echo $$ > a.pid; exec "$@"' host-a "$host" "$bundle_a" \
    editor a-open.png "${welcome[@]}" click 1128,20 "${connected[@]}" "${synth_ready[@]}" write a-held.txt 1 \
    wait-until a-killed.txt > a.out 2>&1 &
  a_runner=$!
  # Host N, host A started again once it was killed and host B's keyboard shows "Acid Line".
  ( wait_file b-shown.txt && echo 1 > n-launched.txt && "${home_a[@]}" bash "$here/../lib/own_display.sh" "$host" \
    "$bundle_a" editor n-open.png "${welcome[@]}" "${n_shown[@]}" write n-shown.txt 1 expect-file-line b-held.txt 1 \
    expect-file-line "$log_a" "The controller keyboard follows the instance that holds the synthesizer" \
    "${inactive[@]}" write n-left.txt 1 expect-file-line b-checked.txt 1 close-editor > n.out 2>&1 ) &
  n_runner=$!
  b_status=0
  "${home_b[@]}" "$host" "$bundle_b" editor b-open.png "${welcome[@]}" expect-file-line a-held.txt 1 \
    "${inactive[@]}" click 275,20 expect-file-line "$log_b" "PreviousNextReloadTimer Selected : .*Acid Line" \
    write b-shown-first.txt 1 expect-file-line a-killed.txt 1 \
    expect-file-line "$log_b" "The controller keyboard follows this instance" kbd-screen "screen.l1=Acid Line" \
    write b-shown.txt 1 "${b_before_connect[@]}" click 1128,20 "${connected[@]}" "${synth_ready[@]}" \
    kbd-screen "screen.l1=Acid Line" write b-held.txt 1 expect-file-line n-left.txt 1 \
    kbd-screen "screen.l1=Acid Line" write b-checked.txt 1 close-editor > b.out 2>&1 || b_status=$?
  n_status=0
  wait "$n_runner" || n_status=$?
  kill "$killer" 2> /dev/null || true
  [ -e a.pid ] && kill -KILL "$(cat a.pid)" 2> /dev/null || true
  wait "$a_runner" 2> /dev/null || true
  if [ $b_status -ne 0 ] || [ $n_status -ne 0 ]; then
    tell_hosts
    echo "--- host N" >&2
    cat n.out >&2 2> /dev/null || true
    fail "$case: the keyboard did not follow host B's Connect beside the restarted holder (B $b_status, N $n_status)"
  fi
  # No "Init" reached the keyboard after host B's last "Acid Line" (the log's lines of this case,
  # in order).
  tail -n +"$((before + 1))" "$QNX_KBD_LOG" > keyboard-case.log
  last_acid=$(grep -n "^ *[0-9]* IN .*$(kbd_frames "Acid Line")" keyboard-case.log | tail -n 1 | cut -d: -f1 || true)
  [ -n "$last_acid" ] || fail "$case: the keyboard never received host B's \"Acid Line\""
  last_init=$(grep -n "^ *[0-9]* IN .*$(kbd_frames "Init")" keyboard-case.log | tail -n 1 | cut -d: -f1 || true)
  if [ -n "$last_init" ] && [ "$last_init" -gt "$last_acid" ]; then
    tail -n +"$last_acid" keyboard-case.log | head -n 20 >&2
    fail "$case: the restarted holder's \"Init\" reached the keyboard after host B's \"Acid Line\""
  fi
done
echo "keyboard_restarted_holder: the keyboard followed the Connect beside the restarted holder and ended on its preset"
