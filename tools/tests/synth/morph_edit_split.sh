#!/bin/bash
# A host's edit of a blended value splits it between the layers alike with the synthesizer and
# without it. Beside the simulator the host under the standalone program's name (it holds the
# synthesizer at once) gets VCO 1 Pulse Width's layers apart from the synthesizer's own knobs
# (A 4004, B 1820 of 16383, NRPN 3 and 1027), moves Morph to 0.2 and saves the session; then it
# sets VCO_1_Pulse_Width to 0.3: the synthesizer comes to hold each layer moved by the weight the
# morph gives it (A by 0.8 / D of the change, B by 0.2 / D, D = 2m^2 + 1 - 2m), which the saved
# session holds too. A plain host without the synthesizer ("No synthesizer found") restores the
# session from before the edit and makes the same edit: its saved layers are the same. At Morph 0
# the edit there moves layer A alone: B keeps its value (before, both moved by the whole change).
# Arguments: test host, test host named as the standalone program, product bundle, work folder,
# simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host=$1
standalone=$2
bundle=$3
work="$4/morph-edit-split"
simulator=$5
controllers=$6
here=$(cd "$(dirname "$0")" && pwd)
fresh_folder "$work"
a_nrpn=4004
b_nrpn=1820
morph=0.2
edited=0.3
a=$(awk -v n=$a_nrpn 'BEGIN { print n / 16383 }')
b=$(awk -v n=$b_nrpn 'BEGIN { print n / 16383 }')
# The layers the edit gives: the editor processor's inverse morph.
read -r split_a split_b < <(awk -v a="$a" -v b="$b" -v m=$morph -v v=$edited 'BEGIN {
  d = 2 * m * m + 1 - 2 * m; delta = v - (a + (b - a) * m)
  printf "%.6f %.6f\n", a + delta * (1 - m) / d, b + delta * m / d }')
echo "before: A $a, B $b at Morph $morph; the edit to $edited gives A $split_a, B $split_b"
between() { # name, value, margin: an expect-between of the value
  awk -v n="$1" -v v="$2" -v e="$3" 'BEGIN { printf "%s=%.6f:%.6f", n, v - e, v + e }'
}
words() { # nrpn, value: the synthesizer's word of the value, a word of rounding either way
  awk -v n="$1" -v v="$2" 'BEGIN { w = int(v * 16383 + 0.5); printf "%d=%d:%d", n, w - 1, w + 1 }'
}
blend=$(between VCO_1_Pulse_Width "$(awk -v a="$a" -v b="$b" -v m=$morph 'BEGIN { print a + (b - a) * m }')" 2e-4)
# The same layers (within a word of the synthesizer's rounding) in two saved sessions.
same_layers() { # what, state file
  local got_a got_b
  read -r _ got_a < <(python3 "$here/../lib/readback.py" state "$2" Vco1_Pw_A)
  read -r _ got_b < <(python3 "$here/../lib/readback.py" state "$2" Vco1_Pw_B)
  echo "$1: A $got_a, B $got_b"
  awk -v s="$got_a" -v x="$split_a" -v t="$got_b" -v y="$split_b" -v e=1.5e-4 \
    'BEGIN { exit !(s - x < e && x - s < e && t - y < e && y - t < e) }' \
    || fail "$1: the edit left the layers at A $got_a, B $got_b, not the morph's split A $split_a, B $split_b"
}

# With the synthesizer: each expect-between and sim-hold waits, bounded, for its value.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  "$@" > beside.out 2>&1
  status=$?
  cp "$QNX_SIM_LOG" simulator.log
  exit $status' - "$standalone" "$bundle" sim-log "IN  B0 63 7D" set Morph=0 expect Morph=0 \
  sim "knob 3 $a_nrpn" sim "knob 1027 $b_nrpn" sim-hold "3=$((a_nrpn - 1)):$((a_nrpn + 1)),1027=$((b_nrpn - 1)):$((b_nrpn + 1))" 20 \
  expect-between "$(between VCO_1_Pulse_Width "$a" 2e-4)" set Morph=$morph expect Morph=$morph \
  expect-between "$blend" sim-sync save before.bin \
  set VCO_1_Pulse_Width=$edited expect-between "$(between VCO_1_Pulse_Width $edited 2e-4)" \
  sim-hold "$(words 3 "$split_a"),$(words 1027 "$split_b")" 20 save connected.bin \
  || { cat beside.out >&2; fail "beside the synthesizer the edit did not reach its layers as the morph splits it"; }
same_layers "with the synthesizer" connected.bin

# Without it: the session from before the edit, the same edit; then at Morph 0 another.
"$host" "$bundle" load before.bin expect Morph=$morph expect-between "$blend" \
  set VCO_1_Pulse_Width=$edited expect-between "$(between VCO_1_Pulse_Width $edited 2e-4)" save offline.bin \
  set Morph=0 expect Morph=0 set VCO_1_Pulse_Width=0.5 expect-between "$(between VCO_1_Pulse_Width 0.5 2e-4)" \
  save offline-morph0.bin > offline.out 2>&1 \
  || { cat offline.out >&2; fail "without the synthesizer the restored session does not take the edit"; }
same_layers "without the synthesizer" offline.bin
read -r _ edited_b < <(python3 "$here/../lib/readback.py" state offline.bin Vco1_Pw_B)
read -r _ kept_b < <(python3 "$here/../lib/readback.py" state offline-morph0.bin Vco1_Pw_B)
read -r _ moved_a < <(python3 "$here/../lib/readback.py" state offline-morph0.bin Vco1_Pw_A)
echo "without the synthesizer at Morph 0: A $moved_a, B $kept_b"
awk -v s="$moved_a" 'BEGIN { exit !(s - 0.5 < 1e-4 && 0.5 - s < 1e-4) }' && [ "$kept_b" = "$edited_b" ] \
  || fail "at Morph 0 the edit to 0.5 left A $moved_a, B $kept_b: A alone should take it (B $edited_b)"
echo "morph_edit_split: the edit splits the layers alike with and without the synthesizer"
