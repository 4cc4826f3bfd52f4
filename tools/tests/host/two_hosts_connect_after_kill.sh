#!/bin/bash
# Connect after the holder was killed and another host program started in its place, end to end
# with two host programs of one user beside one synthesizer and one keyboard: host B starts beside
# host A, which connects (in the case "lost" host B connected first and lost the synthesizer to
# host A's Connect); host A is killed (SIGKILL: it tells nobody) and started again (host N, with
# A's home), inactive; the keyboard browses and loads while nobody holds the synthesizer; then
# host B's Connect. Host B's header says connected, its start-up exchange runs (in "lost" it
# writes its own sound) and its keep-alive pings follow, and its drag of the Steiner Cutoff
# (NRPN 24) reaches the synthesizer; host N stays inactive and its drag reaches nothing.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh inside
# with_keyboard.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
two_hosts_keyboard_start "$@"
main=$work
trap keep_simulator_log EXIT
# Places at 100 %: Connect (1128, 20); Steiner Cutoff (847, 98), a drag of 25 px down moves it by a
# tenth (each panel holds a preset of its own: the drag goes down from wherever it stands).
for case in beside lost; do
  fresh_folder "$main/$case"
  if [ $case = beside ]; then
    b_first=(write b-first.txt 1)
  else
    b_first=(click 1128,20 "${connected[@]}" "${synth_ready[@]}" write b-first.txt 1)
  fi
  ( wait_file b-inactive.txt && wait_file a.pid && kill -KILL "$(cat a.pid)" && echo 1 > a-killed.txt ) &
  killer=$!
  # Host A, on a display of its own, as the process whose id is written: connects, then runs its
  # message loop until it is killed (a-killed.txt is written only after; its bound ends a run in
  # which the kill never came).
  "${home_a[@]}" bash "$here/../lib/own_display.sh" bash -c 'echo $$ > a.pid; exec "$@"' host-a "$host" "$bundle_a" \
    editor a-open.png "${welcome[@]}" expect-file-line b-first.txt 1 click 1128,20 "${connected[@]}" \
    "${synth_ready[@]}" write a-held.txt 1 wait-until a-killed.txt > a.out 2>&1 &
  a_runner=$!
  # Host N, host A started again once it was killed: inactive, it steps the keyboard and loads
  # while nobody holds the synthesizer, then waits for host B's Connect; its drag reaches nothing.
  ( wait_file a-killed.txt && "${home_a[@]}" bash "$here/../lib/own_display.sh" "$host" "$bundle_a" editor n-open.png \
    "${welcome[@]}" "${inactive[@]}" write n-started.txt 1 expect-file-line b-ready.txt 1 \
    kbd "turn 1" kbd "click validate" kbd "turn 1" kbd "click validate" write n-loaded.txt 1 \
    expect-file-line b-held.txt 1 "${inactive[@]}" sim-mark drag 847,98 0,25 sim-silent "IN  B0 62 18" \
    write n-quiet.txt 1 close-editor > n.out 2>&1 ) &
  n_runner=$!
  b_status=0
  "${home_b[@]}" "$host" "$bundle_b" editor b-open.png "${welcome[@]}" "${b_first[@]}" \
    expect-file-line a-held.txt 1 "${inactive[@]}" write b-inactive.txt 1 expect-file-line n-started.txt 1 \
    write b-ready.txt 1 expect-file-line n-loaded.txt 1 "${inactive[@]}" \
    click 1128,20 "${connected[@]}" "${synth_ready[@]}" sim-sync editor b-held.png write b-held.txt 1 \
    expect-file-line n-quiet.txt 1 sim-mark drag 847,98 0,25 sim-log "IN  B0 62 18" close-editor > b.out 2>&1 \
    || b_status=$?
  n_status=0
  wait "$n_runner" || n_status=$?
  kill "$killer" 2> /dev/null || true
  [ -e a.pid ] && kill -KILL "$(cat a.pid)" 2> /dev/null || true
  wait "$a_runner" 2> /dev/null || true
  if [ $b_status -ne 0 ] || [ $n_status -ne 0 ]; then
    tell_hosts
    echo "--- host N" >&2
    cat n.out >&2 2> /dev/null || true
    fail "$case: host B's Connect after the holder was killed and started again did not take the synthesizer (B $b_status, N $n_status)"
  fi
done
echo "two_hosts_connect_after_kill: host B's Connect took the synthesizer, pings and sends; the restarted host stays inactive"
