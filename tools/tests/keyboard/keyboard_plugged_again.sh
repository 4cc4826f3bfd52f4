#!/bin/bash
# A controller keyboard unplugged and plugged in again is found again by the instance that holds
# the synthesizer, end to end beside one synthesizer: host A connects and its header's Next loads
# "Acid Line"; the keyboard is plugged in (its simulator started) and shows "Acid Line"; it is
# unplugged (its simulator stopped) and plugged in again under the same name (a new simulator,
# whose screen starts empty): it shows host A's "Acid Line" again.
# Arguments: test host, product bundle, work folder, keyboard simulator (run by with_simulator.sh).
set -euo pipefail
kbd_simulator=$4
# The keyboard's socket and log as with_keyboard.sh gives them, for a keyboard started later.
export QNX_KBD_LOG="$3/keyboard.log"
export QNX_KBD_SOCKET="$QUARTONYX_VIRTUAL_MIDI_DIR/kbd.sock"
. "$(dirname "$0")/../lib/e2e_start.sh"
two_hosts_keyboard_start "$@"
kbd_pid=
stop_keyboard() {
  [ -n "$kbd_pid" ] && kill "$kbd_pid" 2>/dev/null && wait "$kbd_pid" 2>/dev/null
  kbd_pid=
  return 0
}
trap 'stop_keyboard; keep_simulator_log' EXIT
# plug_keyboard <n>: starts the keyboard's simulator (its n-th plug-in) and waits (at most 20 s)
# until it is ready.
plug_keyboard() {
  "$kbd_simulator" --folder "$QUARTONYX_VIRTUAL_MIDI_DIR" --id kbd --model "Clavix mk3" --name "Clavix mk3" \
    --log "$QNX_KBD_LOG" > "keyboard-$1.out" 2>&1 &
  kbd_pid=$!
  for _ in $(seq 400); do
    grep -q "^ready kbd" "keyboard-$1.out" && return 0
    sleep 0.05
  done
  fail "the keyboard simulator was not ready within 20 s: $(cat "keyboard-$1.out")"
}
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
