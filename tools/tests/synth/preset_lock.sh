#!/bin/bash
# Runs a copy of the product bundle whose actions file adds a lock of the filter cutoff to the
# product's own actions (included as a nested file), beside the simulated synthesizer: a preset
# loaded on the synthesizer brings its cutoff in while the lock is off, and leaves the cutoff the
# user set (a turn of the synthesizer's knob: layer A at 10240 of 16383, the cutoff at 0.62504,
# A itself at morph 0) while the lock is on, also after a host reopened the project (the lock and the locked
# value come back with the instance's state), and the preset shows edited then (its mark in the
# instance's saved state). The lock is the internal "Hold" setting, which presets do not store,
# switched from the host through its automatable twin ("Hold" to the host). The layers are declared
# before the values the processor derives from them: the lock writes back in declared order.
# The first run is the maker's standalone program, which takes the synthesizer at once and keeps
# the synthesizer's preset over any saved state; the project is then reopened by an ordinary
# host, whose instance the restored state (saved active) activates.
# Arguments: test host named as the standalone program, product bundle, work folder, the test
# host under its own name. Runs under tests/lib/with_simulator.sh.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
plain="$4"
source "$(dirname "$0")/../lib/actions_bundle.sh"
copy_bundle_with_actions "$bundle" "$work/preset-lock" <<'XML'
  <proxy_param><multiple_params param="Hold_AUTO"/><multiple_params param="Hold"/></proxy_param>
  <preset_parameters_lock lock="Hold">
    <param name="Steiner_Cutoff_A"/><param name="Steiner_Cutoff_B"/>
    <param name="Steiner_Cutoff_M"/><param name="Steiner_Cutoff"/>
  </preset_parameters_lock>
XML
# The synthesizer's edit buffer read: a preset loaded there is fetched into the plug-in.
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
# Every step waits for what it brings about, each wait bounded: the plug-in's pings (it took the
# synthesizer), the host's parameter values, the simulator's log. A locked load shows it came in
# by the resonance (layer A at 8192, unlocked), which the preset brings back to 0. The lock is
# switched on right before the load, as a user would: nothing waits between the two.
locked=0.62494:0.62514
cleared=0:0.0001
turned=0.49993:0.50013
cd "$work/preset-lock"
"$host" "$copy" \
  sim-sync \
  sim "knob 24 10240" process 4 expect-between Steiner_Cutoff=$locked \
  sim-mark sim "load 0 0" sim-log "$fetch" process 4 expect-between Steiner_Cutoff=$cleared \
  save plain.bin raw-state plain.bin plain.raw \
  sim "knob 24 10240" sim "knob 26 8192" process 4 expect-between Steiner_Cutoff=$locked \
  expect-between Steiner_Resonance=$turned set Hold=1 process 4 \
  sim-mark sim "load 0 0" sim-log "$fetch" process 4 expect-between Steiner_Resonance=$cleared \
  expect-between Steiner_Cutoff=$locked \
  save locked.bin raw-state locked.bin locked.raw
"$plain" "$copy" \
  load locked.bin sim-sync process 4 \
  expect-between Hold=1:1 expect-between Steiner_Cutoff=$locked \
  sim "knob 26 8192" expect-between Steiner_Resonance=$turned \
  sim-mark sim "load 0 0" sim-log "$fetch" process 4 expect-between Steiner_Resonance=$cleared \
  expect-between Steiner_Cutoff=$locked \
  save reopened.bin raw-state reopened.bin reopened.raw \
  set Hold=0 process 4 \
  sim-mark sim "load 0 0" sim-log "$fetch" process 4 expect-between Steiner_Cutoff=$cleared
# The preset shows edited exactly when the lock kept a value: the instance's state says so.
marker=__STATE__RESERVED__MODIFIED
grep -aq "$marker 1 0" plain.raw || { echo "a plain preset load left the preset edited" >&2; exit 1; }
grep -aq "$marker 1 1" locked.raw || { echo "the locked load did not show the preset edited" >&2; exit 1; }
grep -aq "$marker 1 1" reopened.raw || { echo "after reopening, the locked load did not show the preset edited" >&2; exit 1; }
echo "preset lock: locked values kept, preset shown edited"
