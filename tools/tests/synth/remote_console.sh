#!/bin/bash
# The remote console end to end: the product bundle in the test host under the standalone
# program's name beside the simulated synthesizer, the editor open; the host sends the console
# event and the console tool, another process, runs commands and checks their replies while the
# host checks what reached it, the plug-in and the synthesizer. Then a second console event
# replaces the console, and the editor closes while a command waits for the message thread.
# Arguments: test host (as "Standalone Korvane"), product bundle, console tool, work folder.
# Runs under tests/lib/with_simulator.sh. The host and the tool meet at step files in the work folder.
set -uo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host="$(realpath "$1")"
bundle="$(realpath "$2")"
console="$(realpath "$3")"
work="$(realpath -m "$4")"
fresh_folder "$work"
# An endpoint of this run's own: other checks on the machine may run a console too.
export QNX_CONSOLE_ENDPOINT="qnx-console-check-$$"
# A user of its own: the first start fills the library with the factory presets.
export XDG_DATA_HOME="$work/user-data"
# The plug-in logs into the work folder (kept after a failed run): a copy of the bundle with a log
# configuration of its own.
logging_copy "$bundle" "LogInRelease 1" "parameters info" "preset info" "remote info" "krc debug"
bundle="$copy"
send="IN  F0 00 20 6B 07 01 .. 03 52 7F 7F"

"$host" "$bundle" "${synth_ready[@]}" editor before.png expect-pixel 533,17=2D323B sim-mark count-edits console-event \
  play-until step1 expect-edits 1 1 1 expect-edited Steiner_Cutoff sim-mark write marked done \
  play-until step2 sim-log "$send" \
  play-until step3 expect-midi "90 3C 64" expect-midi "B0 40 7F" process 1 \
  play-until step4 expect-midi none expect-pixel 533,17=1B1D22 expect-pixel 392,460=E8A33D editor clicked.png \
  console-event write event2 done play-until step5 \
  write holding done hold-until step6 close-editor play-until step7 > host.out 2>&1 &
hostpid=$!

trap 'keep_simulator_log; kill "$hostpid" 2> /dev/null' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# ask <line>: the reply on stdout, the tool's status in $asked.
ask() {
  if ! kill -0 "$hostpid" 2> /dev/null; then
    cat host.out
    echo "FAIL: the host has ended" >&2
    exit 1
  fi
  "$console" --endpoint "$QNX_CONSOLE_ENDPOINT" --timeout 20000 "$@"
  asked=$?
}
# expect <line> <reply>: the reply exactly; a reply that begins with "Error" ends the tool with 1.
expect() {
  ask "$1" > reply.out
  local got
  got=$(cat reply.out)
  local want_status=0
  [[ "$2" == Error* ]] && want_status=1
  [ "$got" == "$2" ] || fail "'$1' answered '$got', expected '$2'"
  [ "$asked" -eq "$want_status" ] || fail "'$1' ended the tool with $asked"
}
# expect_match <line> <extended regex>
expect_match() {
  ask "$1" > reply.out
  local got
  got=$(cat reply.out)
  [[ "$got" =~ $2 ]] || fail "'$1' answered '$got', expected /$2/"
}
# nrpn_sent <nrpn lsb hex> <normalised value> <tries>: the simulator's log shows that NRPN (MSB
# 0) with the 14-bit value of the normalised one (within one step), within tries x 0.1 s.
nrpn_sent() {
  for _ in $(seq "$3"); do
    awk -v n="$1" -v want="$2" '
      function hex(t) { return (index("0123456789ABCDEF", substr(t, 1, 1)) - 1) * 16 + index("0123456789ABCDEF", substr(t, 2, 1)) - 1 }
      $2 == "IN" && $3 == "B0" && $4 == "62" { lsb = $5; seen = 0; next }
      $2 == "IN" && $3 == "B0" && $4 == "63" { msb = $5; next }
      $2 == "IN" && $3 == "B0" && $4 == "26" { low = hex($5); next }
      $2 == "IN" && $3 == "B0" && $4 == "06" && lsb == n && msb == "00" {
        v = hex($5) * 128 + low; d = v - want * 16383
        if (d <= 1 && d >= -1) found = 1
      }
      END { exit !found }' "$QNX_SIM_LOG" && return 0
    sleep 0.1
  done
  return 1
}
# step <name>: lets the host go on (a host whose check failed ends, and so does the next ask).
step() { touch "$1"; }
wait_file() {
  for _ in $(seq 600); do
    [ -e "$1" ] && return 0
    kill -0 "$hostpid" 2> /dev/null || return 1
    sleep 0.1
  done
  return 1
}

# wait_console: the console answers once the host has sent its event (a new console takes the
# endpoint over within a few passes of its server once the old one has let it go).
wait_console() {
  for _ in $(seq 300); do
    ask "--complete 0 he" > /dev/null 2>&1
    [ "$asked" -eq 0 ] && return 0
    sleep 0.1
  done
  fail "no console answers"
}
wait_console
# The editor's opening exchanges the preset with the synthesizer; an edit made meanwhile would
# be replaced by what the exchange brings. The connection made its own exchange before, followed
# by pings: it read the edit buffer and wrote back what it loaded. The editor's exchange, a later
# one, writes the panel's preset; the plug-in is idle once that second write has sent its last
# part and a keep-alive ping comes a second after that. The second matters: the processor leaves
# a layer alone when its panel value changes within 50 ms of blocks after the exchange wrote that
# layer, so an edit sooner would reach the synthesizer without its layer. The processor takes what
# the exchanges wrote as it comes, whether or not the host has started its blocks yet.
exchanges() {
  awk '/ 03 19 7F 7F /{print $1 " read " $(NF-1)} / 03 52 7F 7F /{print $1 " write " $(NF-1)} /IN  B0 63 7D/{print $1 " ping"}' \
    "$QNX_SIM_LOG"
}
idle=0
for _ in $(seq 600); do
  exchanges | awk '$2 == "read" && $3 == "00" {r++} $2 == "write" && $3 == "02" {if (r >= 1) w++}
    $2 != "ping" {x = $1} $2 == "ping" {p = $1}
    END{exit !(w >= 2 && p > x + 1000)}' && idle=1 && break
  sleep 0.1
done
[ "$idle" -eq 1 ] || fail "the editor's exchange did not end within 60 s: $(exchanges | tr '\n' ';')"

# Help, and a parameter set as one host edit, read back.
expect_match "help" $'^Available commands: \\(type .help <command>. for more info\\)\n    cc channel'
# The listing names every command, in name order (a usage's further lines are not indented).
names=$(ask help | sed -n 's/^    \([a-z_][a-z_0-9]*\).*/\1/p' | tr '\n' ' ')
want="cc click debug_repaint deletebank get get1 get2 help import is_loading_preset list load load1 load2 midi mouse next note perf prev set set1 set2 show_macro signal smooth_preset_transition "
[ "$names" == "$want" ] || fail "help lists '$names'"
expect_match "help set" $'^set param value \\[param value \\.\\.\\.\\] :\n    set a parameter.s value in the main slot\\.\n    By default, sets the mapped value\\.'
expect "set Steiner_Cutoff 0.5n" '"Steiner_Cutoff" -> 0.500000n'
expect_match "get Steiner_Cutoff" '^Steiner_Cutoff: [0-9]+\.[0-9]{6}\(0\.500000\)$'
expect "get --complete 1 steiner_cuto" $'Steiner_Cutoff\nSteiner_Cutoff_A\nSteiner_Cutoff_B\nSteiner_Cutoff_M'
# The synthesizer receives the cutoff's NRPN (24) with the layer the plug-in derives for it (on
# the processing path: the layer is read until the NRPN of its value has gone out).
sent=0
for _ in $(seq 20); do
  ask "get Steiner_Cutoff_A" > layer.out
  layer=$(sed -n 's/^Steiner_Cutoff_A: .*(\([0-9.]*\))$/\1/p' layer.out)
  [ -n "$layer" ] && nrpn_sent 18 "$layer" 5 && sent=1 && break
done
if [ "$sent" -ne 1 ]; then
  values=$(for p in Steiner_Cutoff Steiner_Cutoff_B Steiner_Cutoff_M Morph '"Instance State"' PresetLoading; do
    ask "get $p"; done 2>&1 | tr '\n' ';')
  fail "the simulator received no NRPN 24 of the layer ($(cat layer.out)); values: $values exchanges and pings: $(exchanges | tr '\n' ';')"
fi
step step1

# A factory preset loaded by name reaches the synthesizer; next and prev step through the
# browser's rows. The library is filled at the first start: its presets are listed once the list
# stays the same. What the simulator receives from here on is looked at.
wait_file marked || fail "the host did not mark the simulator's log"
marked_lines=$(wc -l < "$QNX_SIM_LOG")
: > list.out
for _ in $(seq 200); do
  cp list.out list.before
  ask "list" > list.out
  grep -q '^"Bell Tines" ' list.out && cmp -s list.out list.before && break
  sleep 0.2
done
expect 'load "Bell Tines"' ""
# The browser's rows are the library's presets by name, as list gives them. A load by name makes
# its row current: next loads the row after it, and prev goes back to it.
after=$(grep -A1 '^"Bell Tines" ' list.out | sed -n '2s/^"\([^"]*\)".*/\1/p')
[ -n "$after" ] || fail "no row after Bell Tines in the list"
expect "next" "Loaded preset: $after"
expect "prev" "Loaded preset: Bell Tines"
# A wrong step says whether the browser's rows moved meanwhile.
if [ "$failures" -ne 0 ]; then
  ask "list" > list.after
  cmp -s list.out list.after || echo "the browser's rows changed after the load: $(diff list.out list.after | head -20 | tr '\n' ';')" >&2
fi
# The load reached the synthesizer's edit buffer (the host, playing meanwhile, then finds it in
# the simulator's log).
written=0
for _ in $(seq 200); do
  # (grep reads to the end: an early exit would end tail by a broken pipe, which pipefail reports.)
  [ "$(tail -n +"$((marked_lines + 1))" "$QNX_SIM_LOG" | grep -Ec "$send")" -gt 0 ] && written=1 && break
  sleep 0.1
done
[ "$written" -eq 1 ] || fail "the synthesizer's edit buffer was not written after the loads within 20 s"
step step2

# MIDI for the standalone host, which plays it into the plug-in.
expect "note on 0 C3 100" ""
expect "cc 0 64 127" ""
step step3

# Bad input: the error texts, nothing half sent, nothing broken.
expect "set Steiner_Cutoff 1.5n" "Error: bad normalized value for param Steiner_Cutoff: 1.5n"
expect "midi 90 3c" "Error: bad midi message: length does not match status byte."
expect "midi 90 3c 40 f0 01 02" "Error: Unfinished SysEx: missing F7."
expect "midi f0 01 82 f7" "Error: bad midi message: data bytes must be below 0x80."
expect "deletebank .." "Error: no user bank .."
expect "import rel.tsrx" "Error: path_to_file must be an absolute path to an exported file on the disk: rel.tsrx"
expect "import $work/../../etc" "Error: path_to_file must be an absolute path to an exported file on the disk: $work/../../etc"
deep=$(ask "show_macro Steiner_Cutoff 2000000000")
[[ "$deep" == Steiner_Cutoff* ]] || fail "a deep show_macro answered '$deep'"
[ "$(printf '%s\n' "$deep" | wc -l)" -lt 5000 ] || fail "a deep show_macro is not bounded"
# A panel button clicked by name (the toolbar's like toggle: its heart shows filled), and a popup
# opened by a signal.
expect "click Toolbar_Preset_Favorite" "MouseClick Toolbar_Preset_Favorite"
expect "signal OpenComponentVoid AboutPanel" "OpenComponentVoidAboutPanel"
step step4

# A second console event: the new console answers the next request.
wait_file event2 || fail "the host did not send the second event"
wait_console
expect "--complete 0 he" "help"
expect "set Steiner_Cutoff 0.25n" '"Steiner_Cutoff" -> 0.250000n'
step step5

# The editor closes while a command waits for the message thread: it is answered all the same.
wait_file holding || fail "the host did not hold"
queued() { grep -c "Waits for the message thread" "$log" || true; }
before=$(queued)
ask "get Steiner_Cutoff" > waiting.out &
waiting=$!
# The command has reached the plug-in once its line says it waits for the message thread.
for _ in $(seq 200); do
  [ "$(queued)" -gt "$before" ] && break
  sleep 0.1
done
[ "$(queued)" -gt "$before" ] || fail "the command did not reach the plug-in within 20 s"
step step6
for _ in $(seq 200); do
  kill -0 "$waiting" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$waiting" 2> /dev/null; then
  fail "the waiting command hangs"
  kill "$waiting"
fi
wait "$waiting"
grep -Eq '^Steiner_Cutoff: [0-9.]+\(0\.250000\)$' waiting.out || fail "the waiting command answered '$(cat waiting.out)'"
step step7

if ! wait "$hostpid"; then
  fail "the host failed"
fi
cat host.out
[ "$failures" -eq 0 ] || { echo "the plug-in's log: $work/plugin.log" >&2; exit 1; }
echo "remote console checks passed"
