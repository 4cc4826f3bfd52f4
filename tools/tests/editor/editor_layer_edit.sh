#!/bin/bash
# A layer-B edit as a user makes it, end to end: the shipped panel in the test host, processing
# audio as a host does, beside the simulator. Connect, Morph at 0, one right-button drag up over
# VCO 1 Pulse Width's outer ring (the B layer), then two seconds of waiting: the last NRPN 1027
# (B of VCO 1 Pulse Width) the synthesizer received, the plug-in's B layer in the saved state, and
# the host's VCO 1 Pulse Width once Morph is at 1 all hold the dragged value. The drag is made on
# three fresh hosts: where the drag falls in the host's audio blocks changes from run to run.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/layer-edit"
fresh_folder "$work"
# Places as in editor_panel.sh: Connect at (1128,20); VCO 1 Pulse Width's ring 15 to 22 px out of
# its centre (219,98); E8A33D at (1100,12) once the editor shows. A drag of 90 px up raises B from
# 0 to about a third of its range; the plug-in's pings after it (sim-sync) follow its last NRPN.
# The host's morph reaches the editor's processor through a path no host command follows: the
# 300 ms after it stay.
for run in 1 2 3; do
  export QNX_LAYER_RUN="$work/run$run"
  mkdir -p "$QNX_LAYER_RUN"
  "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
    "$0" "$1" start-audio editor "$QNX_LAYER_RUN/open.png" expect-pixel 1100,12=E8A33D \
      click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" \
      set Morph=0 wait 300 \
      sim-mark right-drag 200,98 0,-90 sim-log "IN  B0 63 08" sim-sync \
      save "$QNX_LAYER_RUN/state.bin" \
      set Morph=1 expect-between VCO_1_Pulse_Width=0.2:0.5 close-editor
    status=$?
    cp "$QNX_SIM_LOG" "$QNX_LAYER_RUN/simulator.log"
    exit $status' "$host" "$bundle" > "$QNX_LAYER_RUN/host.out" 2>&1 \
    || { cat "$QNX_LAYER_RUN/host.out" >&2; fail "run $run: the host's checks failed"; }
  nrpn=$(python3 "$here/../lib/readback.py" nrpn "$QNX_LAYER_RUN/simulator.log" 1027)
  layer=$(python3 "$here/../lib/readback.py" state "$QNX_LAYER_RUN/state.bin" Vco1_Pw_B | awk '{ print $2 }')
  [ -n "$nrpn" ] || fail "run $run: the synthesizer got no NRPN 1027"
  # The dragged value: about a third (NRPN 5461 of 16383); 0 is the value the drag started from.
  [ "$nrpn" -ge 3000 ] && [ "$nrpn" -le 8000 ] || fail "run $run: the synthesizer's last NRPN 1027 is $nrpn, not the dragged value"
  awk -v b="$layer" 'BEGIN { exit !(b > 0.2 && b < 0.5) }' || fail "run $run: the saved B layer is $layer, not the dragged value"
  awk -v b="$layer" -v n="$nrpn" 'BEGIN { d = b - n / 16383; exit !(d > -0.001 && d < 0.001) }' \
    || fail "run $run: the saved B layer $layer and the synthesizer's NRPN 1027 $nrpn differ"
  echo "run $run: NRPN 1027 = $nrpn, saved Vco1_Pw_B = $layer"
done
echo "editor_layer_edit: a layer-B drag stays where the user left it on the synthesizer, in the saved state and in the host"
