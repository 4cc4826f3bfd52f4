#!/bin/bash
# A controller keyboard unplugged and plugged in again is found again by the instance that holds
# the synthesizer, end to end beside one synthesizer: host A connects and its header's Next loads
# "Acid Line"; the keyboard is plugged in (its simulator started) and shows "Acid Line"; it is
# unplugged (its simulator stopped) and plugged in again under the same name (a new simulator,
# whose screen starts empty): it shows host A's "Acid Line" again.
# Arguments: test host, product bundle, work folder, keyboard simulator (run by with_simulator.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
late_keyboard_start "$@"
trap 'stop_keyboard; keep_simulator_log' EXIT
# Places at 100 %: Connect (1128, 20); the header's next arrow (275, 20).
"${home_a[@]}" "$host" "$bundle_a" editor a-open.png "${welcome[@]}" \
  click 1128,20 "${connected[@]}" "${synth_ready[@]}" \
  click 275,20 expect-file-line "$log_a" "PreviousNextReloadTimer Selected : .*Acid Line" write a-loaded.txt 1 \
  expect-file-line kbd-1.txt 1 kbd-screen "screen.l1=Acid Line" write a-shown-1.txt 1 \
  expect-file-line kbd-2.txt 1 kbd-screen "screen.l1=Acid Line" write a-shown-2.txt 1 \
  editor a-left.png close-editor > a.out 2>&1 &
a_pid=$!
plugged=0
if wait_file a-loaded.txt; then
  : > "$QNX_KBD_LOG"
  plug_keyboard 1
  echo 1 > kbd-1.txt
  if wait_file a-shown-1.txt; then
    plugged=1
    stop_keyboard
    plug_keyboard 2
    echo 1 > kbd-2.txt
    wait_file a-shown-2.txt && plugged=2
  fi
fi
a_status=0
wait "$a_pid" || a_status=$?
if [ $a_status -ne 0 ] || [ $plugged -ne 2 ]; then
  cat a.out >&2
  grep -a "keyboard\|Clavix" "$log_a" | tail -n 20 >&2 || true
  fail "the keyboard plugged in again was not found by the program that holds the synthesizer (shown on plug-in $plugged)"
fi
echo "keyboard_plugged_again: the keyboard plugged in again shows the holder's preset"
