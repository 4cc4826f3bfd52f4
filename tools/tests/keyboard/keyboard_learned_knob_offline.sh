#!/usr/bin/env bash
# A keyboard knob learnt to a morphed control edits its layers where no synthesizer is held as it
# does beside the synthesizer, end to end, as a user does it. A first host run writes the user's
# plugin.pref.xml, whose MIDITakeOverMode line is then set to 0 (None: a turn sets the knob's
# position at once) with the host closed. Then, beside the simulator and the "Clavix mk3"
# keyboard, in a plain host's instance that never Connects (it leaves the synthesizer alone): the
# host's Morph to the middle and VCO 1 Pulse Width to 0.25 (both layers there), the header's MIDI
# button (learn on), VCO 1 PW clicked and knob 1 (controller 74) turned to 100 learn the knob
# (that turn moves nothing), learn off; the host sets VCO 1 PW to 0.3 and the knob, turned to 64
# at once, gives it 64/127 (0.5039). At Morph 0.5 both layers take the change (the same split
# with the synthesizer or without it): Morph moved to 0 shows layer A, 64/127, and back to the
# middle 64/127 again; the state saved there holds both layers and the value at 64/127. A new
# host restores that state (saved while no instance held the synthesizer, so the instance takes
# it): the synthesizer's words of layer A (NRPN 3) and B (NRPN 1027) come to 64/127 (8257). The
# same steps in an instance that Connects give the same values on the host and in the
# synthesizer.
# Without the synthesizer the knob's edit (the host's MIDI origin) once moved the panel's value
# and no layer: only the editor processor derived them from the value, and not within its
# hold-off after the host's edit wrote them (a host that runs blocks only as MIDI comes stays
# within it for a quarter of a second). The layers kept the host's 0.3: Morph moved away gave
# 0.3 back, the saved state held 0.3, and so did the synthesizer the session reached later.
# Usage: keyboard_learned_knob_offline.sh <test host> <bundle> <work folder> (run beside a
# simulator and with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
prefs="${XDG_CONFIG_HOME:-$HOME/.config}/Quartonyx Connect/plugin.pref.xml"
# The host's automation's value, 0.25, before the knob's turn.
quarter=(expect-between VCO_1_Pulse_Width=0.2495:0.2505)
# 64/127 on the host (within a tenth of a step) and in the synthesizer's words (within one).
host_at=(expect-between VCO_1_Pulse_Width=0.5031:0.5047)
synth_at=(sim-hold 3=8256:8258 20 sim-hold 1027=8256:8258 20)
# Window pixels as in keyboard_learn_none.sh: the welcome question's box (600, 420) and its "No"
# (636, 502); Connect (1128, 20); the header's MIDI button (816, 20); VCO 1 PW's knob (218, 97),
# learn colour 5B2E8F, assigned 96181D.
timeout -k 5 100 "$host" "$bundle" editor first.png click-if-pixel 600,420=262A31/1B1D22 636,502 \
  close-editor > first.txt 2>&1 || { tail -n 30 first.txt >&2; fail "the first host run failed"; }
grep -q '<param name="MIDITakeOverMode" value=' "$prefs" || fail "plugin.pref.xml has no MIDITakeOverMode line"
sed -i 's|<param name="MIDITakeOverMode" value="[^"]*"|<param name="MIDITakeOverMode" value="0.000000"|' "$prefs"
grep -q '<param name="MIDITakeOverMode" value="0.000000"' "$prefs" || fail "the pick-up mode was not set to None"
# session <name> <connect commands...>: the learn and the turn at Morph 0.5, Morph to 0 and back,
# the state saved as <name>.bin; run.txt of its own.
session() {
  local name=$1 status=0
  shift
  timeout -k 5 200 "$host" "$bundle" editor "$name-open.png" click-if-pixel 600,420=262A31/1B1D22 636,502 "$@" \
    set Morph=0.5 process 4 sync expect Morph=0.5 set VCO_1_Pulse_Width=0.25 process 4 sync "${quarter[@]}" \
    click 816,20 expect-pixel 218,97=5B2E8F \
    click 218,97 kbd "knob 1 100" expect-pixel 218,97=96181D sync "${quarter[@]}" \
    click 816,20 expect-not-pixel 218,97=96181D \
    set VCO_1_Pulse_Width=0.3 kbd "knob 1 64" "${host_at[@]}" "${check[@]}" editor "$name-turned.png" \
    set Morph=0 process 4 sync "${host_at[@]}" "${check[@]}" \
    set Morph=0.5 process 4 sync "${host_at[@]}" save "$name.bin" > "$name.txt" 2>&1 || status=$?
  grep -q 'editor: no X display' "$name.txt" && { echo "editor: no X display"; exit 0; }
  [ "$status" -eq 124 ] && { tail -n 30 "$name.txt" >&2; fail "$name: the host did not end within 200 s"; }
  [ "$status" -eq 0 ] || { tail -n 30 "$name.txt" >&2; fail "$name: the host's commands failed (status $status): the knob's turn did not reach the layers Morph blends"; }
  local saved
  saved=$(python3 "$here/../lib/readback.py" state "$name.bin" Vco1_Pw_A Vco1_Pw_B Vco1_Pw)
  echo "$saved" | awk 'BEGIN { n = 0 } { n++; if ($2 < 0.5031 || $2 > 0.5047) bad = bad " " $1 "=" $2 } END { if (n != 3 || bad != "") { print "saved" bad; exit 1 } }' \
    || fail "$name: the saved state does not hold 64/127 for both layers and the value: $(echo $saved)"
}
check=()
session offline
status=0
timeout -k 5 200 "$host" "$bundle" restore offline.bin "${host_at[@]}" "${synth_at[@]}" > restored.txt 2>&1 || status=$?
[ "$status" -eq 124 ] && { tail -n 30 restored.txt >&2; fail "the restoring host did not end within 200 s"; }
[ "$status" -eq 0 ] || { tail -n 30 restored.txt >&2; fail "the synthesizer did not take the knob's layers from the session made without it (status $status)"; }
check=("${synth_at[@]}")
session connected click 1128,20 "${synth_ready[@]}"
echo "keyboard_learned_knob_offline: without the synthesizer the learnt knob moved the layers as beside it"
