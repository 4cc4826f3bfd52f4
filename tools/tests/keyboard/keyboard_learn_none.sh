#!/usr/bin/env bash
# The turn that learns a keyboard knob moves nothing with no pick-up either, end to end: a first
# host run writes the user's plugin.pref.xml, whose MIDITakeOverMode line is then set to 0 (None)
# with the host closed, as the README says. In the next run, beside the synthesizer and the
# Clavix mk3, Connect, the header's MIDI button (learn on), VCO 1 PW clicked and knob 1 turned to
# 100 learn the knob for VCO 1 PW: VCO 1 PW stays at the Init sound's 0 on the panel (the host's
# value) and in the synthesizer (NRPN 3), and the preset stays unmodified. Then, learn off, the
# knob turned to 64 sets VCO 1 PW at once to 64/127 on the panel and in the synthesizer (word
# 8257), and to 20 likewise (2580): the turns after the learn take the knob's position. That
# later turn goes the roads the learning turn went, so once it shows, the learning turn has shown
# whatever it did. With no pick-up the panel once took the learning turn (75.9 %, the preset
# marked modified, one undo step) while the synthesizer stayed at 5 %.
# Usage: keyboard_learn_none.sh <test host> <bundle> <work folder> (run beside a simulator and
# with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
here=$(cd "$(dirname "$0")" && pwd)
prefs="${XDG_CONFIG_HOME:-$HOME/.config}/Quartonyx Connect/plugin.pref.xml"
# Window pixels as in keyboard_learn_old_owner.sh: the welcome question's box (600, 420) and its
# "No" (636, 502); Connect (1128, 20); the header's MIDI button (816, 20); VCO 1 PW's knob
# (218, 97), learn colour 5B2E8F, assigned 96181D.
timeout -k 5 100 "$host" "$bundle" editor first.png click-if-pixel 600,420=262A31/1B1D22 636,502 \
  close-editor > first.txt 2>&1 || { tail -n 30 first.txt >&2; fail "the first host run failed"; }
grep -q '<param name="MIDITakeOverMode" value=' "$prefs" || fail "plugin.pref.xml has no MIDITakeOverMode line"
sed -i 's|<param name="MIDITakeOverMode" value="[^"]*"|<param name="MIDITakeOverMode" value="0.000000"|' "$prefs"
grep -q '<param name="MIDITakeOverMode" value="0.000000"' "$prefs" || fail "the pick-up mode was not set to None"
status=0
timeout -k 5 200 "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 click 1128,20 "${synth_ready[@]}" \
  expect-between VCO_1_Pulse_Width=0:0.0005 sim-hold 3=0:0 20 save before.bin \
  click 816,20 expect-pixel 218,97=5B2E8F \
  click 218,97 kbd "knob 1 100" expect-pixel 218,97=96181D editor learned.png sync save learned.bin \
  expect-between VCO_1_Pulse_Width=0:0.0005 \
  click 816,20 expect-not-pixel 218,97=96181D \
  kbd "knob 1 64" expect-between VCO_1_Pulse_Width=0.5029:0.5049 sim-hold 3=8256:8258 20 \
  kbd "knob 1 20" expect-between VCO_1_Pulse_Width=0.1565:0.1585 sim-hold 3=2579:2581 20 \
  editor after.png > run.txt 2>&1 || status=$?
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ "$status" -eq 124 ] && { tail -n 30 run.txt >&2; fail "the host did not end within 200 s"; }
[ "$status" -eq 0 ] || { tail -n 30 run.txt >&2; fail "the host's commands failed (status $status): the learning turn moved VCO 1 PW, or a later turn did not set it on both sides"; }
[ "$(python3 "$here/../lib/readback.py" modified before.bin)" = 0 ] || fail "the preset is modified before the learn"
[ "$(python3 "$here/../lib/readback.py" modified learned.bin)" = 0 ] || fail "the learn marked the preset modified"
echo "keyboard_learn_none: with no pick-up the learning turn moved nothing, and the next turns set VCO 1 PW on both sides"
