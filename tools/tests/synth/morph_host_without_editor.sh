#!/bin/bash
# The host's Morph without the editor, end to end, as a DAW automates it. Beside the simulator the
# host under the standalone program's name (it holds the synthesizer at once, no editor opened)
# gets VCO 1 Pulse Width's layers apart from the synthesizer's own knobs (A 4000, B 14000 of 16383,
# NRPN 3 and 1027); the host's Morph at 0.5, 0.1 and 0 then blends them (the host's VCO 1 Pulse
# Width reads the middle, a tenth of the way to B, A) and leaves the synthesizer's layers as they
# are; the session is saved. Then a plain host, without the synthesizer and the editor, restores
# the session and moves Morph the same way, running no audio blocks, running them, and with the
# editor opened and closed first: after each move the host reads the blend (before, a host that
# ran no blocks read only the moves made while the instance was still busy). Last the host hands the plug-in every value it shows,
# as a JUCE-based host does at its first block: the saved layers stay as they were.
# Arguments: test host, test host named as the standalone program, product bundle, work folder,
# simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host=$1
standalone=$2
bundle=$3
work="$4/morph-host-without-editor"
simulator=$5
controllers=$6
here=$(cd "$(dirname "$0")" && pwd)
fresh_folder "$work"
a_nrpn=4000
b_nrpn=14000
a=$(awk -v n=$a_nrpn 'BEGIN { print n / 16383 }')
b=$(awk -v n=$b_nrpn 'BEGIN { print n / 16383 }')
between() { # name, value: an expect-between of the value within 2e-4
  awk -v n="$1" -v v="$2" 'BEGIN { printf "%s=%.6f:%.6f", n, v - 2e-4, v + 2e-4 }'
}
blend() { # morph position: the Pulse Width the host reads there
  between VCO_1_Pulse_Width "$(awk -v a="$a" -v b="$b" -v m="$1" 'BEGIN { print a + (b - a) * m }')"
}
# The host's moves, each awaited (expect-between waits up to 20 s for the host's value).
moves=()
for m in 0.5 0.1 0; do
  moves+=(set "Morph=$m" expect "Morph=$m" expect-between "$(blend "$m")")
done
# In a host that runs no blocks the instance that does not hold the synthesizer goes idle between
# two moves, as between a DAW's automation points: after each move the next waits until the
# plug-in's output tick has come to rest (its log says so), and so meets an idle instance.
logging_copy "$bundle" "message info"
idle_moves=()
for m in 0.5 0.1 0; do
  idle_moves+=(file-mark "$log" set "Morph=$m" expect "Morph=$m" expect-between "$(blend "$m")"
    expect-file-line "$log" "The output tick rests")
done
# The synthesizer holds both layers as its knobs left them (one word of rounding either way).
layers_held=(sim-hold "3=$((a_nrpn - 1)):$((a_nrpn + 1)),1027=$((b_nrpn - 1)):$((b_nrpn + 1))" 20)

"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  "$@" > beside.out 2>&1
  status=$?
  cp "$QNX_SIM_LOG" simulator.log
  exit $status' - "$standalone" "$bundle" sim-log "IN  B0 63 7D" set Morph=0 expect Morph=0 \
  sim "knob 3 $a_nrpn" sim "knob 1027 $b_nrpn" "${layers_held[@]}" expect-between "$(blend 0)" \
  "${moves[@]}" "${layers_held[@]}" sim-sync save session.bin \
  || { cat beside.out >&2; fail "beside the synthesizer the host's Morph does not blend the layers"; }
# The morph sends nothing to the synthesizer: no layer word went out after its knobs' own.
sent=$(python3 "$here/../lib/readback.py" nrpns simulator.log 3; python3 "$here/../lib/readback.py" nrpns simulator.log 1027)
[ -z "$sent" ] || fail "the host's Morph sent the layers to the synthesizer: $(echo $sent)"
read -r _ saved_a < <(python3 "$here/../lib/readback.py" state session.bin Vco1_Pw_A)
read -r _ saved_b < <(python3 "$here/../lib/readback.py" state session.bin Vco1_Pw_B)
echo "saved: A $saved_a, B $saved_b"
awk -v s="$saved_a" -v x="$a" -v t="$saved_b" -v y="$b" \
  'BEGIN { exit !(s - x < 1e-3 && x - s < 1e-3 && t - y < 1e-3 && y - t < 1e-3) }' \
  || fail "the saved layers A $saved_a and B $saved_b are not the synthesizer's $a and $b"

for mode in no-blocks start-audio editor-closed; do
  before=()
  steps=("${idle_moves[@]}")
  case $mode in
    start-audio)
      before=(start-audio)
      steps=("${moves[@]}") # the blocks keep the instance busy
      ;;
    editor-closed) before=(editor "$mode-open.png" close-editor) ;;
  esac
  "$host" "$copy" load session.bin "${before[@]}" expect Morph=0 expect-between "$(blend 0)" \
    "${steps[@]}" set Morph=0.5 expect-between "$(blend 0.5)" hand-over-all expect-between "$(blend 0.5)" \
    save "$mode.bin" > "$mode.out" 2>&1 \
    || { cat "$mode.out" >&2; tail -n 20 "$log" >&2; fail "$mode: the restored session does not follow the host's Morph"; }
  read -r _ kept_a < <(python3 "$here/../lib/readback.py" state "$mode.bin" Vco1_Pw_A)
  read -r _ kept_b < <(python3 "$here/../lib/readback.py" state "$mode.bin" Vco1_Pw_B)
  echo "$mode: A $kept_a, B $kept_b after the host's hand-over"
  [ "$kept_a" = "$saved_a" ] && [ "$kept_b" = "$saved_b" ] \
    || fail "$mode: the host's hand-over moved the layers (A $saved_a > $kept_a, B $saved_b > $kept_b)"
done
echo "morph_host_without_editor: every host Morph move blends the layers without the editor, with and without blocks"
