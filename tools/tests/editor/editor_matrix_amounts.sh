#!/bin/bash
# The modulation matrix's amount box as a user meets it, end to end on the shipped panel beside the
# simulator, with audio running as in a host: Connect, a click on cell C / 2.4 connects slot 0
# (the synthesizer answers its amounts, 0 in the simulator's Init: -100 %) and opens the box beside
# the cell, not over it; a sideways drag on the box's amount, the wheel over it and a drag with Ctrl
# (fine steps) each set the amount, which reaches the synthesizer (NRPN 86 of layer A at Morph 0);
# Mute sets the amount to 0 % on the synthesizer (NRPN 86 and 1110 at 8191) and keeps the
# connection (no free slot, NRPN 4096, is sent), which the saved state keeps and a reopened
# instance shows; Unmute gives the amount back; the box closes when the pointer leaves the matrix;
# Remove frees the slot.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/matrix_amounts"
fresh_folder "$work"
# Places in the shipped layout at 100 %: Connect at (1128,20); the cell of source C and destination
# 2.4 spans (580,692) to (602,708); slot 0's amount box opens on its right, its left border (the
# accent, E8A33D) at x 605, its amount at (655..697, 692..708), Mute at (701..745) and Remove at
# (747..791), all on row y 700. An empty cell shows the cell colour 2D323B. The start-up exchange
# ends with the keep-alive's first ping (NRPN 16000: the first "B0 63 7D" the synthesizer gets).
# The amount is the host's Matrix_Amount_1 (0..1 for -100 % .. 100 %); a drag moves it 0.004 a
# pixel, with Ctrl 0.00025. The synthesizer holds slot 0's amount A at 33 (0.002): once the host
# shows it, the plug-in has taken in the synthesizer's answer to the new connection, which an
# edit made before would meet.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  "$0" "$1" start-audio editor open.png expect-pixel 492,420=1B1D22 \
    click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" \
    set Morph=0 sim "poke 86 33" \
    click 591,700 sim-log "IN  B0 63 20" sim-log "MATRIX amount B of slot 0 = 0" \
    expect-between Matrix_Amount_1=0.0015:0.0025 expect-pixel 605,700=E8A33D editor box.png \
    sim-mark drag 676,700 40,0 expect-between Matrix_Amount_1=0.15:0.17 sim-log "MATRIX amount A of slot 0 set to 26[0-9][0-9]" \
    wheel 676,700 5 expect-between Matrix_Amount_1=0.18:0.4 sim-log "MATRIX amount A of slot 0 set to [3-6][0-9][0-9][0-9]$" \
    ctrl-drag 676,700 80,0 expect-between Matrix_Amount_1=0.19:0.43 editor set.png save set.bin \
    sim-mark click 723,700 sim-log "MATRIX amount A of slot 0 set to 819[12]" sim-log "MATRIX amount B of slot 0 set to 819[12]" \
    expect-between Matrix_Amount_1=0.499:0.501 sim-silent "IN  B0 63 20" editor muted.png save muted.bin \
    sim-mark click 723,700 sim-log "MATRIX amount A of slot 0 set to [3-6][0-9][0-9][0-9]$" expect-between Matrix_Amount_1=0.19:0.43 \
    pointer-move 600,300 expect-pixel 605,700=2D323B \
    click 591,700 expect-pixel 605,700=E8A33D sim-mark click 769,700 sim-log "IN  B0 63 20" expect-pixel 591,700=2D323B \
    editor removed.png close-editor reopen load muted.bin editor reopened.png expect-not-pixel 591,700=2D323B close-editor
  status=$?
  cp "$QNX_SIM_LOG" simulator.log
  exit $status' "$host" "$bundle" || fail "the host's checks failed"
read -r _ map < <(python3 "$here/../lib/readback.py" state muted.bin Matrix_ConnectionMap_0)
read -r _ a < <(python3 "$here/../lib/readback.py" state muted.bin Matrix_ConnectionAmt_0_A)
read -r _ before < <(python3 "$here/../lib/readback.py" state set.bin Matrix_ConnectionAmt_0_A)
# Cell C / 2.4 is code 2 × 128 + 11 = 267: the map value 0.5 + 267 / 16384.
awk -v m="$map" 'BEGIN { exit !(m > 0.5162 && m < 0.5164) }' || fail "the muted connection is not in the saved state (map $map)"
awk -v a="$a" 'BEGIN { exit !(a > 0.499 && a < 0.501) }' || fail "the saved muted amount is $a, not 0 %"
awk -v a="$before" 'BEGIN { exit !(a > 0.19 && a < 0.43) }' || fail "the saved amount is $before, not the one set"
echo "editor_matrix_amounts: the amount is set by drag and wheel, Mute keeps the connection, Remove frees it"
