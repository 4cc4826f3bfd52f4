#!/bin/bash
# Switches and lists read the same live and from the synthesizer's preset, end to end in the
# maker's standalone program beside the simulated synthesizer (it takes the synthesizer at once):
# - the synthesizer's panel turns Osc Sync On (NRPN 10 at 8191, the whole positive fraction of its
#   preset word), Steiner Mode to Band Pass (NRPN 27 at 2730, a third of it) and a knob, Steiner
#   Cutoff (NRPN 24), to 4096 of 16383: the plug-in shows them at once, and again once the sound,
#   stored on the synthesizer and turned away, is loaded back there and fetched from its preset;
# - the Steiner Mode menu's "High Pass" reaches the synthesizer as NRPN 27 at 5461 (two thirds of
#   the fraction) and reads High Pass from the preset stored and loaded back the same way.
# Arguments: test host named as the standalone program, product bundle, work folder, simulator,
# controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/switch-list-readback"
fresh_folder "$work"
# Places at 100 %: the welcome question's "No" (636, 502), its box over (600, 420) until it goes;
# the Steiner Mode menu (962, 98). The edit buffer's read (a program loaded there is fetched) and
# NRPN 27's number (MSB 0, LSB 0x1B) on its way.
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
mode="IN  B0 62 1B"
export QNX_SWITCHES_WORK="$work"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  on=0.999:1 off=0:0.001 band=0.333:0.334 high=0.666:0.667 low=0:0.001 quarter=0.2500:0.2501
  "$0" "$1" start-audio editor open.png sim-log "$2" click 636,502 expect-pixel 600,420=1B1D22 \
    sim "knob 10 8191" sim "knob 27 2730" sim "knob 24 4096" \
    expect-between Oscillator_Sync=$on expect-between Steiner_Mode=$band expect-between Steiner_Cutoff=$quarter \
    sim "store 0 5 Switches" sim "knob 10 0" sim "knob 27 0" sim "knob 24 0" \
    expect-between Oscillator_Sync=$off expect-between Steiner_Mode=$low expect-between Steiner_Cutoff=0:0.0001 \
    sim-mark sim "load 0 5" sim-log "$2" \
    expect-between Oscillator_Sync=$on expect-between Steiner_Mode=$band expect-between Steiner_Cutoff=$quarter \
    sim-mark menu-item "High Pass" click 962,98 expect-between Steiner_Mode=$high sim-log "$3" sim-sync \
    sim "store 0 6 Lists" sim "knob 27 0" expect-between Steiner_Mode=$low \
    sim-mark sim "load 0 6" sim-log "$2" expect-between Steiner_Mode=$high expect-between Oscillator_Sync=$on \
    editor loaded.png close-editor
  status=$?
  cp "$QNX_SIM_LOG" "$QNX_SWITCHES_WORK/simulator.log"
  exit $status' "$host" "$bundle" "$fetch" "$mode" > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
mapfile -t sent < <(python3 "$here/../lib/readback.py" nrpns simulator.log 27)
echo "NRPN 27 received: ${sent[*]}"
[ "${#sent[@]}" -ge 1 ] || fail "the synthesizer got no Steiner Mode (NRPN 27)"
found=0
for value in "${sent[@]}"; do
  [ "$value" = 5461 ] && found=1
done
[ "$found" = 1 ] || fail "High Pass did not reach the synthesizer as 5461"
echo "switch_list_readback: Osc Sync, Steiner Mode and Steiner Cutoff read the same live and from the preset"
