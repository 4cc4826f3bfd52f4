#!/bin/bash
# What Connect reads from the synthesizer is the value the synthesizer holds, exactly, and goes
# back there unchanged: its edit buffer holds Steiner Pan A (NRPN 31) and VCO 1 Coarse A (NRPN 0)
# at their centre 8192 and Steiner Cutoff A (NRPN 24) at 14745. In one host a first instance
# connects: it reads the edit buffer and writes its panel back there; a second instance connects
# in its place and reads it again. Both list the pan and the coarse tune at 0.5 (shown as 0, not
# as -0.006 from 0.499969) and the cutoff at 14745 / 16384 = 0.899963.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/connect-centre-values"
fresh_folder "$work"
# Places at 100 %: Connect (1128, 20); the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes. The edit buffer's read and the write of the panel after it.
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
export QNX_CENTRE_WORK="$work"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  "$0" "$1" start-audio sim "poke 31 8192" sim "poke 0 8192" sim "poke 24 14745" \
    editor first.png click 636,502 expect-pixel 600,420=1B1D22 \
    sim-mark click 1128,20 sim-log "$2" sim-log "memory: preset written to bank 127 program 127" list \
    close-editor add-instance use 1 editor second.png click 636,502 expect-pixel 600,420=1B1D22 \
    sim-mark click 1128,20 sim-log "$2" sim-log "memory: preset written to bank 127 program 127" list \
    close-editor
  status=$?
  cp "$QNX_SIM_LOG" "$QNX_CENTRE_WORK/simulator.log"
  exit $status' "$host" "$bundle" "$fetch" > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
for name in "Steiner Pan" "VCO 1 Coarse" "Steiner Cutoff"; do
  grep -P "^\\d+\\t$name\\t" host.out >&2 || fail "the host listed no $name"
done
[ "$(grep -cP '^\d+\tSteiner Pan\t0\.5\t' host.out)" = 2 ] || fail "Steiner Pan was not read as its centre 0.5 at both connects"
[ "$(grep -cP '^\d+\tVCO 1 Coarse\t0\.5\t' host.out)" = 2 ] || fail "VCO 1 Coarse was not read as its centre 0.5 at both connects"
[ "$(grep -cP '^\d+\tSteiner Cutoff\t0\.899963\t' host.out)" = 2 ] \
  || fail "Steiner Cutoff was not read as 14745 / 16384 at both connects"
echo "connect_centre_values: two connects read the centres as 0.5 and the cutoff as it was held"
