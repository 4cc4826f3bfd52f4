#!/bin/bash
# The morph in a host that runs no audio blocks (a stopped transport, a host that leaves an idle
# plug-in alone), end to end: the shipped panel in the test host beside the simulator, first with
# no block processed at all, then with blocks for the same values. Connect; the synthesizer's
# panel puts VCO 1 Pulse Width's layers apart (A 4000, B 14000 of 16383). The Morph knob of the
# panel, dragged, and the host's Morph at 0.5 and 1 blend them: the host's VCO 1 Pulse Width reads
# between A and B, the middle and B. A drag of the Pulse Width knob at Morph 1 then starts from B:
# the last NRPN 1027 (B) the synthesizer received lies a little above 14000, no A (NRPN 3) goes
# out, and the saved state holds that B, which the session shows again when reopened.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/morph-without-blocks"
fresh_folder "$work"
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
a_nrpn=4000
b_nrpn=14000
between() { # name, value, tolerance: an expect-between of the value
  awk -v n="$1" -v v="$2" -v t="$3" 'BEGIN { printf "%s=%.6f:%.6f", n, v - t, v + t }'
}
a=$(awk -v n=$a_nrpn 'BEGIN { print n / 16383 }')
b=$(awk -v n=$b_nrpn 'BEGIN { print n / 16383 }')
middle=$(awk -v a="$a" -v b="$b" 'BEGIN { print (a + b) / 2 }')
off_a=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "VCO_1_Pulse_Width=%.6f:%.6f", a + (b - a) / 10, b - (b - a) / 10 }')
# Places at 100 % (as in morph_restore.sh): Connect (1128, 20); VCO 1 Pulse Width's knob centre
# (219, 98), a drag of 10 px up from it raises the current value a little; the Morph knob's centre
# (45, 660), 60 px up from 0 take it to about a quarter; the welcome question's "No" (636, 502),
# its box over (600, 420) until it goes. The same run with audio blocks (start-audio) gives the
# same values: there a host's Morph set right after the panel's edits may meet, in one block, the
# host's late copy of the Pulse Width the panel mirrored, which is no new edit of it.
for mode in no-blocks start-audio; do
  mkdir -p "$mode"
  audio=()
  [ "$mode" = start-audio ] && audio=(start-audio)
  "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
    bundle=$1 out=$2
    shift 2
    "$0" "$bundle" "$@" save "$out/session.bin" close-editor
    status=$?
    cp "$QNX_SIM_LOG" "$out/simulator.log"
    exit $status' "$host" "$bundle" "$work/$mode" "${audio[@]}" editor "$work/$mode/open.png" \
    click 636,502 expect-pixel 600,420=1B1D22 \
    click 1128,20 sim-log "$fetch" sim-log "IN  B0 63 7D" set Morph=0 expect Morph=0 \
    sim "knob 3 $a_nrpn" expect-between "$(between VCO_1_Pulse_Width "$a" 2e-4)" sim "knob 1027 $b_nrpn" \
    drag 45,660 0,-60 expect-between Morph=0.2:0.35 expect-between "$off_a" \
    set Morph=0.5 expect-between "$(between VCO_1_Pulse_Width "$middle" 2e-4)" \
    set Morph=1 expect-between "$(between VCO_1_Pulse_Width "$b" 2e-4)" \
    sim-mark drag 219,98 0,-10 sim-log "IN  B0 63 08" sim-sync > "$mode/host.out" 2>&1 \
    || { cat "$mode/host.out" >&2; fail "$mode: the host's checks failed"; }
  sent_b=$(python3 "$here/../lib/readback.py" nrpn "$mode/simulator.log" 1027)
  sent_a=$(python3 "$here/../lib/readback.py" nrpns "$mode/simulator.log" 3 | tail -n 1)
  saved_b=$(python3 "$here/../lib/readback.py" state "$mode/session.bin" Vco1_Pw_B | awk '{ print $2 }')
  echo "$mode: sent B $sent_b (last A ${sent_a:-none}); saved B $saved_b"
  [ -n "$sent_b" ] || fail "$mode: the synthesizer got no NRPN 1027"
  # The drag raised B from 14000 by a little: one that started from A's value would have written
  # about 4000 and more.
  [ "$sent_b" -gt "$b_nrpn" ] && [ "$sent_b" -le 16383 ] \
    || fail "$mode: the synthesizer's last B of VCO 1 Pulse Width is $sent_b, not a little above $b_nrpn"
  [ -z "$sent_a" ] || fail "$mode: the drag at Morph 1 sent layer A ($sent_a)"
  awk -v s="$saved_b" -v n="$sent_b" 'BEGIN { d = s - n / 16383; exit !(d > -0.001 && d < 0.001) }' \
    || fail "$mode: the saved B layer $saved_b and the synthesizer's NRPN 1027 $sent_b differ"
  # Saved at Morph 1, the session reopens (in a host without blocks) showing B.
  "$host" "$bundle" load "$mode/session.bin" expect Morph=1 \
    expect-between "$(between VCO_1_Pulse_Width "$saved_b" 2e-4)" > "$mode/reopened.out" 2>&1 \
    || { cat "$mode/reopened.out" >&2; fail "$mode: the reopened session does not show B ($saved_b)"; }
done
echo "morph_without_blocks: without audio blocks the morph blends the layers and a drag at Morph 1 edits B from B"
