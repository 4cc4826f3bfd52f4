#!/bin/bash
# Undo and redo as a user meets them in the maker's standalone program (where the editor takes
# Ctrl+Z and Ctrl+Y), on the shipped panel beside the simulator, end to end. The program takes the
# synthesizer at once and brings its Init in (Steiner Cutoff at 20 Hz). Then:
# - one drag of the Steiner Cutoff knob and Ctrl+Z: the cutoff is back at 20 Hz, on the panel and
#   on the synthesizer (NRPN 24 back to 0), and no preset is written to the edit buffer; the sound
#   is the preset brought in again, not marked modified in the saved state; Ctrl+Y puts the drag
#   back, marked modified;
# - four edits (two drags, the LFO 1 Sync and the Steiner Mode menus), made apart as a user makes
#   them (edits closer than the undo's 120 ms are one step: the 150 ms between them is the time
#   checked, not a wait for the editor): each Ctrl+Z takes back the last one only, in order; two Ctrl+Y bring the first two back, and the synthesizer ends with
#   the values the panel shows: the menu's "Tempo Sync" reaches it (LFO 1 Sync, NRPN 59 at
#   8191, the whole positive fraction of its preset word) and so does its Ctrl+Z (NRPN 59 back
#   at 0);
# - "Acid Line" loaded from the library (Steiner Cutoff at 20 kHz, Ladder Cutoff 0.4) and a drag:
#   Ctrl+Z takes the drag back and keeps Acid Line; the next Ctrl+Z takes the load back.
# Arguments: test host named as the standalone program, product bundle, work folder, simulator,
# controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/undo-steps"
fresh_folder "$work"
# Places at 100 %: the welcome question's "No" (636, 502), its box over (600, 420) until it goes;
# Steiner Cutoff (847, 98) and Resonance (905, 98), a drag of 25 px up from the centre moves each by
# a tenth; the LFO 1 Sync menu (649, 286) and the Steiner Mode menu (962, 98); Library (644, 20)
# and its search field (200, 68), the first result row (100, 387); the panel's MIXER title at
# (505, 58) in the accent colour while the panel shows.
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
write="IN  F0 00 20 6B 07 01 .. 03 52 7F 7F"
steiner="IN  B0 62 18"
lfo_sync="IN  B0 62 3B"
export QNX_UNDO_WORK="$work"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  "$0" "$1" start-audio editor open.png sim-log "$2" expect-between Steiner_Cutoff=0:0.0001 \
    click 636,502 expect-pixel 600,420=1B1D22 \
    sim-mark drag 847,98 0,-25 expect-between Steiner_Cutoff=0.09:0.11 sim-log "$4" \
    sim-mark key ctrl+z expect-between Steiner_Cutoff=0:0.0001 sim-log "$4" editor undone.png sim-silent "$3" \
    sync save undone.bin \
    sim-mark key ctrl+y expect-between Steiner_Cutoff=0.09:0.11 sim-log "$4" sim-silent "$3" sync save redone.bin \
    drag 847,98 0,-25 expect-between Steiner_Cutoff=0.19:0.21 \
    wait 150 drag 905,98 0,-25 expect-between Steiner_Resonance=0.09:0.11 \
    wait 150 sim-mark menu-item "Tempo Sync" click 649,286 expect-between LFO_1_Sync=0.99:1 sim-log "$5" \
    wait 150 menu-item "High Pass" click 962,98 expect-between Steiner_Mode=0.6:0.7 editor four.png \
    key ctrl+z expect-between Steiner_Mode=0:0.01 expect-between LFO_1_Sync=0.99:1 \
    sim-mark key ctrl+z expect-between LFO_1_Sync=0:0.01 sim-log "$5" expect-between Steiner_Resonance=0.09:0.11 \
    key ctrl+z expect-between Steiner_Resonance=0:0.0001 expect-between Steiner_Cutoff=0.19:0.21 \
    key ctrl+z expect-between Steiner_Cutoff=0.09:0.11 \
    key ctrl+y expect-between Steiner_Cutoff=0.19:0.21 expect-between Steiner_Resonance=0:0.0001 \
    key ctrl+y expect-between Steiner_Resonance=0.09:0.11 expect-between LFO_1_Sync=0:0.01 \
    expect-between Steiner_Mode=0:0.01 editor redone.png \
    click 644,20 expect-not-pixel 505,58=E8A33D click 200,68 type Acid double-click 100,387 \
    expect-between Ladder_Cutoff=0.3999:0.4001 click 644,20 expect-pixel 505,58=E8A33D \
    expect-between Steiner_Cutoff=0.9999:1 \
    drag 847,98 0,25 expect-between Steiner_Cutoff=0.89:0.91 \
    key ctrl+z expect-between Steiner_Cutoff=0.9999:1 expect-between Ladder_Cutoff=0.3999:0.4001 \
    key ctrl+z expect-between Steiner_Cutoff=0.19:0.21 expect-between Steiner_Resonance=0.09:0.11 \
    editor unloaded.png close-editor
  status=$?
  cp "$QNX_SIM_LOG" "$QNX_UNDO_WORK/simulator.log"
  exit $status' "$host" "$bundle" "$fetch" "$write" "$steiner" "$lfo_sync" > host.out 2>&1 \
  || { cat host.out >&2; fail "the host's checks failed"; }
[ "$(python3 "$here/../lib/readback.py" modified undone.bin)" = 0 ] || fail "undoing the only edit left the preset marked modified"
[ "$(python3 "$here/../lib/readback.py" modified redone.bin)" = 1 ] || fail "redoing the edit did not mark the preset modified"
# The synthesizer followed every step: the drag, its undo (0), its redo, and at the end of the
# four edits' undo and redo the cutoff of the two drags.
mapfile -t cutoff < <(python3 "$here/../lib/readback.py" nrpns simulator.log 24)
[ "${#cutoff[@]}" -gt 0 ] || fail "the synthesizer got no Steiner Cutoff (NRPN 24)"
echo "NRPN 24 received: ${cutoff[*]}"
seen_drag=0 seen_undo=0 seen_redo=0
for value in "${cutoff[@]}"; do
  if [ "$seen_drag" = 0 ] && [ "$value" -gt 0 ]; then seen_drag=1
  elif [ "$seen_drag" = 1 ] && [ "$seen_undo" = 0 ] && [ "$value" = 0 ]; then seen_undo=1
  elif [ "$seen_undo" = 1 ] && [ "$value" -gt 0 ]; then seen_redo=1; break; fi
done
[ "$seen_undo" = 1 ] || fail "the undo of the drag did not reach the synthesizer (NRPN 24 never back at 0)"
[ "$seen_redo" = 1 ] || fail "the redo of the drag did not reach the synthesizer"
# LFO 1 Sync (NRPN 59): the menu's Tempo Sync (8191), then its undo (0), where it stays (the two
# redos stop before it, and the preset load and its undo send no NRPN).
mapfile -t sync < <(python3 "$here/../lib/readback.py" nrpns simulator.log 59)
echo "NRPN 59 received: ${sync[*]}"
seen_choice=0 seen_undo=0
for value in "${sync[@]}"; do
  if [ "$value" = 8191 ]; then seen_choice=1
  elif [ "$seen_choice" = 1 ] && [ "$value" = 0 ]; then seen_undo=1; fi
done
[ "$seen_choice" = 1 ] || fail "the menu's Tempo Sync did not reach the synthesizer (NRPN 59 never at 8191)"
[ "$seen_undo" = 1 ] || fail "the undo of the menu choice did not reach the synthesizer (NRPN 59 never back at 0)"
last_sync=$(python3 "$here/../lib/readback.py" nrpn simulator.log 59)
[ "$last_sync" = 0 ] || fail "the synthesizer ends with NRPN 59 at $last_sync, the panel at Free (0)"
echo "undo_steps: each Ctrl+Z took back one edit and each Ctrl+Y put one back, on the panel and on the synthesizer"
