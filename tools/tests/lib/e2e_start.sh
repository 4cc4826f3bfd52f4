# Sourced by the end-to-end scripts: the start they share. The script gets a fail() that names it
# and ends it (a script may give its own, which says more).
e2e_script=$(basename "$0" .sh)
fail() { echo "$e2e_script: $*" >&2; exit 1; }
# fresh_folder <folder>: the folder emptied (made when missing) and entered.
fresh_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1"
}
# e2e_start "$@" (a script's own arguments: test host, bundle, work folder): sets host, bundle and
# work, and starts in the work folder, fresh.
e2e_start() {
  host=$1
  bundle=$2
  work=$3
  fresh_folder "$work"
}
# e2e_start_with_simulator "$@" (the arguments of a check beside its own simulator: test host,
# bundle, work folder, simulator, controllers file): sets host, bundle, work, simulator and
# controllers, and here (the scripts' folder).
e2e_start_with_simulator() {
  host=$1
  bundle=$2
  work=$3
  simulator=$4
  controllers=$5
  here=$(cd "$(dirname "$0")" && pwd)
}
# logging_copy <bundle> [<category> <level>]...: a copy of the bundle in the work folder that logs
# there, each category given from that level on: sets $copy (the copy) and $log (its log, written
# afresh by each host).
logging_copy() {
  copy="$work/$(basename "$1")"
  . "$(dirname "${BASH_SOURCE[0]}")/bundle_copy.sh"
  copy_bundle "$1" "$copy"
  log="$work/plugin.log"
  shift
  {
    printf 'OutputFile %s\nExtendedFilename 0\n' "$log"
    for line; do echo "$line"; done
  } > "$copy/Contents/Resources/log.conf"
}
# host_copies: a logging copy of $bundle for host A (copy-a, MIDI, controllers and presets) and
# one for host B (copy-b, MIDI and controllers), each in a folder of its own: sets bundle_a,
# log_a, bundle_b, log_b, and $bundle to host A's copy.
host_copies() {
  local main=$work
  work=$main/copy-a
  mkdir -p "$work"
  logging_copy "$bundle" "midi info" "controllers info" "preset info"
  bundle_a=$copy
  log_a=$log
  work=$main/copy-b
  mkdir -p "$work"
  logging_copy "$bundle" "midi info" "controllers info"
  bundle_b=$copy
  log_b=$log
  work=$main
  bundle=$bundle_a
}
# two_hosts_keyboard_start "$@" (the arguments of a check with two host programs beside one
# simulated synthesizer and one keyboard: test host, bundle, work folder, run by with_simulator.sh
# inside with_keyboard.sh): e2e_start, here (the scripts' folder), host_copies, then
# two_hosts_start.sh (the header's places, home_a and home_b, both first starts, wait_file,
# tell_hosts, kbd_frames, kbd_received); fails without a keyboard beside the hosts.
two_hosts_keyboard_start() {
  e2e_start "$@"
  here=$(cd "$(dirname "$0")" && pwd)
  host_copies
  [ -n "${QNX_KBD_LOG:-}" ] || fail "no keyboard beside the hosts (run inside with_keyboard.sh)"
  . "$(dirname "${BASH_SOURCE[0]}")/two_hosts_start.sh"
}
# late_keyboard_start "$@" (the arguments of a check that plugs the controller keyboard in while
# the host programs run: test host, bundle, work folder, keyboard simulator, run by
# with_simulator.sh): the keyboard's socket and log as with_keyboard.sh gives them, then
# two_hosts_keyboard_start; plug_keyboard <n> starts the keyboard's simulator (its n-th plug-in,
# its output in keyboard-<n>.out) as with_keyboard.sh does (start_stand_in); stop_keyboard
# unplugs it (the check's exit trap calls it).
late_keyboard_start() {
  kbd_simulator=$4
  export QNX_KBD_LOG="$3/keyboard.log"
  export QNX_KBD_SOCKET="$QUARTONYX_VIRTUAL_MIDI_DIR/kbd.sock"
  two_hosts_keyboard_start "$@"
  kbd_pid=
}
plug_keyboard() {
  . "$(dirname "${BASH_SOURCE[0]}")/stand_in.sh"
  start_stand_in "keyboard simulator" "keyboard-$1.out" "$kbd_simulator" --folder "$QUARTONYX_VIRTUAL_MIDI_DIR" \
    --id kbd --model "Clavix mk3" --name "Clavix mk3" --log "$QNX_KBD_LOG"
  kbd_pid=$pid
}
stop_keyboard() {
  [ -n "${kbd_pid:-}" ] && kill "$kbd_pid" 2>/dev/null && wait "$kbd_pid" 2>/dev/null
  kbd_pid=
  return 0
}
# synth_ready: for the test host beside the simulator, waits for the plug-in's first keep-alive
# ping (NRPN 16000), sent once its start-up exchange with the synthesizer is over (a host started
# earlier beside the same simulator pinged before the mark).
synth_ready=(sim-mark sim-log "IN  B0 63 7D")
# An item of a pop-up menu is chosen by a click with the test host's click-in-menu <x>,<y>, not by
# a click: JUCE's menu window does not take a release of the button within 250 ms of its creation
# as a choice (its checkButtonState) and shows nothing that tells when that time has passed.
# click-in-menu waits for the menu at the point, clicks, and clicks again, each click handled
# first, only while that menu still shows there, until it has closed (within 20 s). What the
# choice does is then waited for on its pixel, line or window.
# synth_drained: the synthesizer turns the cutoff of layer A (NRPN 24) to a quarter; once the
# parameter shows it, the plug-in has taken in whatever the synthesizer sent before (once a run,
# on a preset at morph 0 whose cutoff is not at a quarter already).
synth_drained=(sim "knob 24 4096" expect-between Steiner_Cutoff=0.249:0.251)
# keep_simulator_log: the simulator's log (with_simulator.sh) copied into the work folder, for
# the run's record; called on the script's exit.
keep_simulator_log() {
  [ -n "${QNX_SIM_LOG:-}" ] && cp "$QNX_SIM_LOG" "$work/simulator.log"
}
# closed_within_patience <file>...: fails when a close held the message thread past the 10 s
# after which hosts (and the plug-in's own CallSync) take a call for hung, as the files tell.
closed_within_patience() {
  if grep -h "has run for more than" "$@"; then
    fail "the close held the message thread for more than 10 s"
  fi
}
# at_position <nrpn> <name> <position>: the test host's commands that await the host's value of
# <name> at position / 127 and the synthesizer's word of <nrpn> there (value x 16383, one word of
# rounding either way).
at_position() {
  local word=$(( ($3 * 16383 + 63) / 127 ))
  local lo hi
  lo=$(awk -v p="$3" 'BEGIN { printf "%.4f", p / 127 - 0.001 }')
  hi=$(awk -v p="$3" 'BEGIN { printf "%.4f", p / 127 + 0.001 }')
  printf '%s\n' expect-between "$2=$lo:$hi" sim-hold "$1=$(( word > 0 ? word - 1 : 0 )):$((word + 1))" 20
}
