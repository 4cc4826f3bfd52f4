#!/bin/bash
# The header's undo and redo of knobs turned on the synthesizer, in a host that runs no audio
# blocks (a stopped transport, a host that leaves an idle plug-in alone), end to end beside the
# simulator, then the same with blocks. The synthesizer's edit buffer holds VCO 1 Pulse Width A
# (NRPN 3) at 12000 and Steiner Resonance A (NRPN 26) at 2000; Connect reads them. On the
# synthesizer's panel the pulse width goes to 4000 and the resonance to 9000, each then undone and
# redone with the header's buttons: every step shows on the panel and in the host, and after each
# the synthesizer holds what the host shows. Last the pulse width goes to the value it has (a knob
# turned to where it stands) and the header's undo is clicked: the synthesizer again holds what
# the host shows. Then, during a drag of the panel's Steiner Cutoff (NRPN 24, read at 4000), the
# synthesizer's cutoff knob goes to 12000 and the drag goes on past it: the undo gives back the
# cutoff from before the drag and the redo the drag's end, on the synthesizer as in the host, each
# sending the synthesizer only the value it ends on.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/undo-without-blocks"
fresh_folder "$work"
# Places at 100 %: Connect (1128, 20); the header's undo (480, 20) and redo (508, 20); the welcome
# question's "No" (636, 502), its box over (600, 420) until it goes; Steiner Cutoff's knob
# (847, 98), each 10 px up raise it a little; the drag below ends at about 0.356, its undo gives back
# 0.244, so the redo is awaited above 0.3. Edits closer than the undo's
# 120 ms are one step: the 150 ms between two knobs is the time checked, not a wait for the editor.
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
near() { # name, NRPN value (0..16383): an expect-between of that value
  awk -v n="$1" -v v="$2" 'BEGIN { printf "%s=%.6f:%.6f", n, v / 16383 - 2e-4, v / 16383 + 2e-4 }'
}
pw() { near VCO_1_Pulse_Width "$1"; }
res() { near Steiner_Resonance "$1"; }
cut() { near Steiner_Cutoff "$1"; }
# After a step: everything the plug-in sent has come (two keep-alive pings after the mark), then
# the synthesizer says what it holds and the host lists what it shows.
settled=(sim-sync sim "peek 3" sim "peek 26" sim "peek 24" list)
for mode in no-blocks start-audio; do
  mkdir -p "$mode"
  audio=()
  [ "$mode" = start-audio ] && audio=(start-audio)
  "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
    out=$1
    shift
    "$0" "$@"
    status=$?
    cp "$QNX_SIM_LOG" "$out/simulator.log"
    exit $status' "$host" "$work/$mode" "$bundle" "${audio[@]}" sim "poke 3 12000" sim "poke 26 2000" \
    sim "poke 24 4000" \
    editor "$mode/open.png" click 636,502 expect-pixel 600,420=1B1D22 \
    sim-mark click 1128,20 sim-log "$fetch" expect-between "$(pw 12000)" expect-between "$(res 2000)" \
    expect-between "$(cut 4000)" sim-sync \
    sim "knob 3 4000" expect-between "$(pw 4000)" \
    sim-mark click 480,20 expect-between "$(pw 12000)" "${settled[@]}" \
    sim-mark click 508,20 expect-between "$(pw 4000)" "${settled[@]}" \
    wait 150 sim "knob 26 9000" expect-between "$(res 9000)" \
    sim-mark click 480,20 expect-between "$(res 2000)" "${settled[@]}" \
    sim-mark click 508,20 expect-between "$(res 9000)" "${settled[@]}" \
    wait 150 sim "knob 3 4000" wait 150 \
    sim-mark click 480,20 expect-between "$(res 2000)" "${settled[@]}" \
    wait 150 pointer-down 847,98 pointer-move 847,90 pointer-move 847,80 \
    sim "knob 24 12000" expect-between Steiner_Cutoff=0.7:0.75 pointer-move 847,75 pointer-move 847,70 \
    pointer-up 847,70 sim-mark "${settled[@]}" \
    sim-mark click 480,20 expect-between "$(cut 4000)" "${settled[@]}" \
    sim-mark click 508,20 expect-between Steiner_Cutoff=0.3:1 "${settled[@]}" \
    close-editor > "$mode/host.out" 2>&1 \
    || { cat "$mode/host.out" >&2; fail "$mode: the host's checks failed"; }
  # Each settled step: the synthesizer's words (PEEK lines of its log, in order) beside the host's
  # values in the list that followed them.
  python3 - "$mode/simulator.log" "$mode/host.out" "$mode" <<'EOF' || fail "$mode: the synthesizer and the host differ"
import re, sys
log, out, mode = sys.argv[1:4]
peeks = [(int(m.group(1)), int(m.group(2))) for m in re.finditer(r"PEEK (\d+) (\d+)", open(log).read())]
names = {3: "VCO 1 Pulse Width", 26: "Steiner Resonance", 24: "Steiner Cutoff"}
lists, current = [], None
for line in open(out):
    fields = line.rstrip("\n").split("\t")
    if len(fields) == 4 and fields[0].isdigit():
        if fields[0] == "0":
            current = {}
            lists.append(current)
        current[fields[1]] = float(fields[2])
if len(peeks) != 3 * len(lists) or len(lists) < 3:
    sys.exit(f"{mode}: {len(peeks)} peeks for {len(lists)} lists")
bad = 0
for step, shown in enumerate(lists):
    for nrpn, held in peeks[3 * step:3 * step + 3]:
        host = shown[names[nrpn]]
        ok = abs(held / 16383 - host) < 2e-4
        bad += not ok
        print(f"{mode} step {step + 1}: NRPN {nrpn} synthesizer {held} ({held / 16383:.6f}), host {host:.6f}"
              + ("" if ok else "  <- differ"))
# The redo gives the drag's end back: the host shows what it showed after the drag.
dragged, redone = lists[-3]["Steiner Cutoff"], lists[-1]["Steiner Cutoff"]
print(f"{mode}: Steiner Cutoff after the drag {dragged:.6f}, after its redo {redone:.6f}")
if abs(dragged - redone) >= 2e-4:
    print(f"{mode}: the redo did not give the drag's end back")
    bad += 1
# The cutoff (NRPN 24) the synthesizer received between one step's peeks and the next's: the
# drag's undo and redo each send only the value they end on, none passed on the way.
sent, number, low = [[]], -1, 0
for line in open(log):
    fields = line.split()
    if len(fields) >= 2 and fields[1] == "PEEK" and fields[2] == "24":
        sent.append([])
    elif len(fields) == 5 and fields[1] == "IN" and fields[2] == "B0":
        cc, value = int(fields[3], 16), int(fields[4], 16)
        if cc == 0x63:
            number = value << 7 | (number & 0x7F)
        elif cc == 0x62:
            number = (number & ~0x7F) | value
        elif cc == 0x26:
            low = value
        elif cc == 0x06 and number == 24:
            sent[-1].append(value << 7 | low)
for name, values, held in (("undo", sent[-3], peeks[-4][1]), ("redo", sent[-2], peeks[-1][1])):
    print(f"{mode}: the drag's {name} sent NRPN 24 {values}")
    if values != [held]:
        print(f"{mode}: the drag's {name} sent more than the value it ends on ({held})")
        bad += 1
sys.exit(1 if bad else 0)
EOF
done
echo "undo_without_blocks: with and without audio blocks, undo and redo of the synthesizer's knobs leave it holding what the host shows"
