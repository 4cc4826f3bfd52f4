#!/usr/bin/env bash
# With no editor ever open (no display at all), the "Generic" controllers pick their parameters up
# by the mode of plugin.pref.xml, as a new user meets it: a fresh user (no preferences file) is
# under "Scale", so controller 74's first turn to 100 only tells where it stands (Master Cutoff
# stays at 0.5) and its turn on to 105 scales the cutoff by the room each has left (0.613636, not
# the controller's 0.826772); the state is saved. A new instance restores it (cutoff 0.613636)
# and the pick-up starts afresh: the turn to 100 moves nothing, the turn on to 110 scales
# (0.840909, not the controller's 0.866142). The same state loaded back into the instance that
# saved it (the host's setState, no editor) starts the pick-up afresh as well: with the knob left
# at 105 the turn to 100 moves nothing (a pick-up going on from 105 would scale the cutoff down
# to 0.589091), and the turn on to 110 scales as in a new instance. The first run writes
# plugin.pref.xml; with its MIDITakeOverMode set to 0 ("None") while the host is closed, the next
# run's first turn takes the controller's value at once (0.787402). A turn that moves nothing is
# awaited in the plug-in's log (the host's controller reached the plug-in), a turn that moves the
# cutoff as the value itself.
# Usage: headless_pick_up.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
logging_copy "$bundle" "midi info"
bundle=$copy
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
prefs="$XDG_CONFIG_HOME/Quartonyx Connect/plugin.pref.xml"
# still <controller> <position> <parameter>=<value>: controller on channel 1 turned there; once
# the plug-in's log has it, the parameter is still at the value.
still() {
  printf '%s\n' file-mark "$log" cc "1,$1,$2" \
    expect-file-line "$log" "MidiAssignment Parameter: midi cc $1 chan 0 val $(awk -v p="$2" 'BEGIN { printf "%g", p / 127 }')\$" \
    sync expect "$3"
}
mapfile -t scale < <(still 74 100 Master_Cutoff=0.5
  printf '%s\n' cc 1,74,105 expect-between Master_Cutoff=0.6131:0.6141 save restored.bin)
mapfile -t restored < <(printf '%s\n' load restored.bin expect Master_Cutoff=0.613636
  still 74 100 Master_Cutoff=0.613636; printf '%s\n' cc 1,74,110 expect-between Master_Cutoff=0.8404:0.8414)
mapfile -t reloaded < <(printf '%s\n' "${scale[@]}" load restored.bin expect Master_Cutoff=0.613636
  still 74 100 Master_Cutoff=0.613636; printf '%s\n' cc 1,74,110 expect-between Master_Cutoff=0.8404:0.8414)
[ ! -e "$prefs" ] || fail "the fresh user has a preferences file already"
# run <name> <what failed> <host commands>...: one host run without a display, bounded.
run() {
  local name=$1 what=$2
  shift 2
  env -u DISPLAY timeout -k 5 100 "$host" "$bundle" "$@" > "$name.txt" 2>&1 || {
    tail -n 30 "$name.txt" >&2
    cp "$log" "$name.log" 2> /dev/null || true
    fail "$what"
  }
  cp "$log" "$name.log"
}
run scale "under the default Scale a controller's first turn moved Master Cutoff, or the next one did not scale it" "${scale[@]}"
run restored "after a restore in a new instance the first turn moved Master Cutoff, or the next one did not scale it" "${restored[@]}"
run reloaded "after a restore in the same instance the first turn moved Master Cutoff, or the next one did not scale it" "${reloaded[@]}"
grep -q '<param name="MIDITakeOverMode" value="1.000000"' "$prefs" || fail "plugin.pref.xml has no MIDITakeOverMode line at Scale"
sed -i 's|<param name="MIDITakeOverMode" value="[^"]*"|<param name="MIDITakeOverMode" value="0.000000"|' "$prefs"
run none "under None the first turn did not take the controller's value" cc 1,74,100 expect-between Master_Cutoff=0.7873:0.7875
echo "headless_pick_up: without an editor the controllers follow the pick-up mode of plugin.pref.xml"
