#!/bin/bash
# The processor derives the current values from its A and B layers and the morph position and
# reports them back: a morph change replaces the host's value of a panel parameter by the one the
# processor derives. The simulator's panel first puts the cutoff's B layer at its maximum; the
# check goes on once the plug-in has that layer on its way to the processor (its log says so), as
# a user goes on once the panel shows the knob's turn: at Morph=1 the cutoff is B, 1. The host is
# the maker's standalone program, whose instance takes the synthesizer at once (only the instance
# that holds it derives values).
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
fresh_folder "$work"
logging_copy "$bundle" "parameters info"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" "${synth_ready[@]}" \
  file-mark "$log" sim "knob 1048 16383" \
  expect-file-line "$log" 'Controller: \(Steiner_Cutoff_B\) 1 (queued for|handed to) the processor' \
  process 2 sync set Steiner_Cutoff=0.5 process 2 sync expect Steiner_Cutoff=0.5 \
  set Morph=1 process 2 expect-between Steiner_Cutoff=0.9999:1 expect Steiner_Cutoff=1 \
  || { tail -n 40 "$log" >&2; fail "the morph change did not bring the derived cutoff"; }
echo "derived_values: at Morph=1 the host shows the cutoff derived from the B layer"
