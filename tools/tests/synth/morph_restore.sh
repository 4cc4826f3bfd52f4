#!/bin/bash
# A session reopened without the synthesizer blends its layers as it did beside it, end to end.
# Beside the simulator: Connect, Morph at 0, a left-button drag over VCO 1 Pulse Width's ring (layer
# A) and a right-button drag (layer B), the session saved. Then, without a synthesizer, a new
# plug-in host and the maker's standalone program each restore it: at Morph 0, 0.5 and 1 VCO 1
# Pulse Width reads A, the middle of A and B, and B, and a drag of the Morph knob moves it off A
# towards B. The saved file holds both layers apart.
# Arguments: test host, test host named as the standalone program, product bundle, work folder,
# simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host="$1"
standalone="$2"
bundle="$3"
work="$4/morph-restore"
simulator="$5"
controllers="$6"
here=$(cd "$(dirname "$0")" && pwd)
fresh_folder "$work"
fail() {
  echo "morph_restore: $*" >&2
  exit 1
}
# Places at 100 %: Connect (1128, 20); VCO 1 Pulse Width's ring 15 to 22 px out of its centre
# (219, 98): a left drag there moves A, a right drag B; the Morph knob's centre (45, 660), a drag of
# 60 px up takes it from 0 to about a quarter; the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" start-audio editor open.png \
  click 636,502 expect-pixel 600,420=1B1D22 \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" set Morph=0 expect Morph=0 \
  sim-mark drag 200,98 0,-30 sim-log "IN  B0 63 00" \
  sim-mark right-drag 200,98 0,-60 sim-log "IN  B0 63 08" \
  set Morph=1 expect-between VCO_1_Pulse_Width=0.01:1 set Morph=0 expect Morph=0 \
  save session.bin close-editor > beside.out 2>&1 || { cat beside.out >&2; fail "the session beside the synthesizer failed"; }
read -r _ a < <(python3 "$here/../lib/readback.py" state session.bin Vco1_Pw_A)
read -r _ b < <(python3 "$here/../lib/readback.py" state session.bin Vco1_Pw_B)
echo "saved: A $a, B $b"
awk -v a="$a" -v b="$b" 'BEGIN { exit !(b - a > 0.05) }' || fail "the saved layers A $a and B $b do not lie apart"
between() { # name, value: an expect-between of the value within 2e-4
  awk -v n="$1" -v v="$2" 'BEGIN { printf "%s=%.6f:%.6f", n, v - 2e-4, v + 2e-4 }'
}
middle=$(awk -v a="$a" -v b="$b" 'BEGIN { print (a + b) / 2 }')
off_a=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "VCO_1_Pulse_Width=%.6f:%.6f", a + (b - a) / 10, b + 1e-4 }')
for reopened in "$host" "$standalone"; do
  name=$(basename "$reopened")
  "$reopened" "$bundle" start-audio load session.bin editor "reopened-$name.png" \
    click 636,502 expect-pixel 600,420=1B1D22 \
    set Morph=0 expect-between "$(between VCO_1_Pulse_Width "$a")" \
    set Morph=0.5 expect-between "$(between VCO_1_Pulse_Width "$middle")" \
    set Morph=1 expect-between "$(between VCO_1_Pulse_Width "$b")" \
    set Morph=0 expect-between "$(between VCO_1_Pulse_Width "$a")" \
    drag 45,660 0,-60 expect-between Morph=0.2:1 expect-between "$off_a" \
    close-editor > "reopened-$name.out" 2>&1 \
    || { cat "reopened-$name.out" >&2; fail "$name: the restored session does not blend its layers"; }
done
echo "morph_restore: the restored session blends A and B without the synthesizer, in a plug-in host and in the standalone program"
