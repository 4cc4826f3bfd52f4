#!/bin/bash
# The controller keyboard after the holder was killed and started again, end to end with two host
# programs of one user beside one synthesizer and one keyboard: host A connects; host B, another
# process, connects and takes the synthesizer; host A's header's Next then loads "Acid Line" (in
# the second case, the one after it: "Bell Tines") into its panel only. Host B is killed (SIGKILL: it tells nobody); host A's keyboard follows it once
# nobody holds the synthesizer and shows its "Acid Line". Host B is started again (host N, with
# B's home and its "Init"), and host A's Connect, which writes its own sound, comes once host N
# showed "Init" on the keyboard (case "started") or while host N starts (case "starting"): the
# keyboard ends on host A's "Acid Line", host N leaves the keyboard to host A, and after host A's
# last "Acid Line" the keyboard received no "Init". Once a screen that the restarted program sent
# after host A had shown its preset, and before it had read the note of host A's take, won.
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
  # Host A's start shows the preset its previous start ended on; its Next steps to the next one.
  if [ $case = started ]; then
    name="Acid Line"
    n_shown=(kbd-screen screen.l1=Init)
    a_before_connect=(expect-file-line n-shown.txt 1)
  else
    name="Bell Tines"
    n_shown=()
    a_before_connect=(expect-file-line n-launched.txt 1)
  fi
  # Host B is killed once host A has stepped.
  ( wait_file a-next.txt && wait_file b.pid && kill -KILL "$(cat b.pid)" && echo 1 > b-killed.txt ) &
  killer=$!
  # Host B, on a display of its own, as the process whose id is written: connects once host A has
  # connected, then runs its message loop until it is killed.
  "${home_b[@]}" bash "$here/../lib/own_display.sh" bash -c 'echo $$ > b.pid; exec "$@"' host-b "$host" "$bundle_b" \
    editor b-open.png "${welcome[@]}" expect-file-line a-started.txt 1 click 1128,20 "${connected[@]}" \
    "${synth_ready[@]}" write b-held.txt 1 wait-until b-killed.txt > b.out 2>&1 &
  b_runner=$!
  # Host N, host B started again once host A's keyboard shows its preset again.
  ( wait_file a-shown.txt && echo 1 > n-launched.txt && "${home_b[@]}" bash "$here/../lib/own_display.sh" "$host" \
    "$bundle_b" editor n-open.png "${welcome[@]}" "${n_shown[@]}" write n-shown.txt 1 expect-file-line a-held.txt 1 \
    expect-file-line "$log_b" "The controller keyboard follows the instance that holds the synthesizer" \
    "${inactive[@]}" write n-left.txt 1 expect-file-line kbd-counted.txt 1 close-editor > n.out 2>&1 ) &
  n_runner=$!
  # What the keyboard received until host A's last check, before the hosts close (host A's end
  # rightly leaves the keyboard to host N).
  ( wait_file a-checked.txt && wc -l < "$QNX_KBD_LOG" > kbd-count.txt && echo 1 > kbd-counted.txt ) &
  counter=$!
  a_status=0
  "${home_a[@]}" "$host" "$bundle_a" editor a-open.png "${welcome[@]}" kbd-screen screen.l1=Init \
    click 1128,20 "${connected[@]}" "${synth_ready[@]}" write a-started.txt 1 expect-file-line b-held.txt 1 \
    expect-file-line "$log_a" "The controller keyboard follows the instance that holds the synthesizer" \
    "${inactive[@]}" file-mark "$log_a" click 275,20 \
    expect-file-line "$log_a" "PreviousNextReloadTimer Selected : .*$name" \
    write a-next.txt 1 expect-file-line b-killed.txt 1 \
    expect-file-line "$log_a" "The controller keyboard follows this instance" kbd-screen "screen.l1=$name" \
    write a-shown.txt 1 "${a_before_connect[@]}" click 1128,20 "${connected[@]}" "${synth_ready[@]}" \
    kbd-screen "screen.l1=$name" write a-held.txt 1 expect-file-line n-left.txt 1 \
    kbd-screen "screen.l1=$name" write a-checked.txt 1 expect-file-line kbd-counted.txt 1 close-editor > a.out 2>&1 \
    || a_status=$?
  n_status=0
  wait "$n_runner" || n_status=$?
  kill "$killer" "$counter" 2> /dev/null || true
  [ -e b.pid ] && kill -KILL "$(cat b.pid)" 2> /dev/null || true
  wait "$b_runner" 2> /dev/null || true
  if [ $a_status -ne 0 ] || [ $n_status -ne 0 ]; then
    tell_hosts
    echo "--- host N" >&2
    cat n.out >&2 2> /dev/null || true
    fail "$case: the keyboard did not follow host A's Connect beside the restarted holder (A $a_status, N $n_status)"
  fi
  # No "Init" reached the keyboard after host A's last preset (the log's lines of this case until
  # host A's last check, in order).
  tail -n +"$((before + 1))" "$QNX_KBD_LOG" | head -n "$(($(cat kbd-count.txt) - before))" > keyboard-case.log
  last_name=$(grep -n "^ *[0-9]* IN .*$(kbd_frames "$name")" keyboard-case.log | tail -n 1 | cut -d: -f1 || true)
  [ -n "$last_name" ] || fail "$case: the keyboard never received host A's \"$name\""
  last_init=$(grep -n "^ *[0-9]* IN .*$(kbd_frames "Init")" keyboard-case.log | tail -n 1 | cut -d: -f1 || true)
  if [ -n "$last_init" ] && [ "$last_init" -gt "$last_name" ]; then
    tail -n +"$last_name" keyboard-case.log | head -n 20 >&2
    fail "$case: the restarted holder's \"Init\" reached the keyboard after host A's \"$name\""
  fi
done
echo "keyboard_restarted_holder: the keyboard followed the Connect beside the restarted holder and ended on its preset"
