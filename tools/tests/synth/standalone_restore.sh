#!/bin/bash
# A session restored in the maker's standalone program beside the synthesizer keeps its sound, end
# to end: a plug-in host connects to a synthesizer whose edit buffer holds VCO 1 Pulse Width A at
# 2000 and B at 3637 of 16383 (0.1221 and 0.2220) and saves the session. The synthesizer's sound
# then changes (A 8000, B 9000). The standalone program, which takes the synthesizer at once,
# restores the session: the synthesizer receives it (a preset written to its edit buffer), the
# host reads A and B at Morph 0 and 1, and the standalone program's own save keeps them. The
# synthesizer's sound changes again and the session is restored once more, now after the
# standalone program fetched the synthesizer's sound: the same. A new plug-in host that connects
# then reads the session's A and B from the synthesizer.
# Arguments: test host, test host named as the standalone program, product bundle, work folder,
# simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host="$1"
standalone="$2"
bundle="$3"
work="$4/standalone-restore"
simulator="$5"
controllers="$6"
here=$(cd "$(dirname "$0")" && pwd)
fresh_folder "$work"
# Places at 100 %: E8A33D at (1100, 12) once the editor shows; Connect (1128, 20); the welcome question's box (600, 420) while it shows and its
# "No" (636, 502). The edit buffer's read; its write ("memory: preset written to bank 127 program
# 127"); the keep-alive's first ping once the start-up exchange is over (NRPN 16000, "B0 63 7D").
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
written="memory: preset written to bank 127 program 127"
ping="IN  B0 63 7D"
a="VCO_1_Pulse_Width=0.1219:0.1223"
b="VCO_1_Pulse_Width=0.2218:0.2222"
export QNX_RESTORE_WORK="$work"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  host=$0 standalone=$1 bundle=$2 fetch=$3 written=$4 ping=$5 a=$6 b=$7
  cd "$QNX_RESTORE_WORK"
  trap '"'"'cp "$QNX_SIM_LOG" simulator.log'"'"' EXIT
  "$host" "$bundle" start-audio sim "poke 3 2000" sim "poke 1027 3637" editor session.png expect-pixel 1100,12=E8A33D \
    click-if-pixel 600,420=262A31/1B1D22 636,502 sim-mark click 1128,20 sim-log "$fetch" sim-log "$ping" \
    set Morph=0 expect-between "$a" set Morph=1 expect-between "$b" set Morph=0 save session.bin close-editor \
    > session.out 2>&1 || { cat session.out >&2; echo "the session was not made" >&2; exit 1; }
  "$standalone" "$bundle" start-audio sim "poke 3 8000" sim "poke 1027 9000" sim-mark load session.bin sim-log "$written" \
    set Morph=0 expect-between "$a" set Morph=1 expect-between "$b" set Morph=0 save standalone.bin \
    sim-log "$ping" sim "poke 3 8000" sim "poke 1027 9000" sim-mark load session.bin sim-log "$written" \
    set Morph=0 expect-between "$a" set Morph=1 expect-between "$b" set Morph=0 save standalone-again.bin \
    > standalone.out 2>&1 || { cat standalone.out >&2; echo "the standalone program lost the session" >&2; exit 1; }
  "$host" "$bundle" start-audio editor reader.png expect-pixel 1100,12=E8A33D click-if-pixel 600,420=262A31/1B1D22 636,502 \
    sim-mark click 1128,20 sim-log "$fetch" set Morph=0 expect-between "$a" set Morph=1 expect-between "$b" \
    close-editor > reader.out 2>&1 \
    || { cat reader.out >&2; echo "the synthesizer does not hold the session" >&2; exit 1; }' "$host" "$standalone" "$bundle" "$fetch" "$written" "$ping" "$a" "$b" \
  > run.out 2>&1 || { cat run.out >&2; fail "the restored session did not keep its sound"; }
grep -q 'editor: no X display' session.out && { echo "editor: no X display"; exit 0; }
for saved in standalone.bin standalone-again.bin; do
  read -r _ pa < <(python3 "$here/../lib/readback.py" state "$saved" Vco1_Pw_A)
  read -r _ pb < <(python3 "$here/../lib/readback.py" state "$saved" Vco1_Pw_B)
  echo "$saved: A $pa, B $pb"
  awk -v a="$pa" -v b="$pb" 'BEGIN { exit !(a > 0.1219 && a < 0.1223 && b > 0.2218 && b < 0.2222) }' \
    || fail "the standalone program saved A $pa and B $pb, not the session's"
done
echo "standalone_restore: the session restored in the standalone program is what it shows, saves and sends"
