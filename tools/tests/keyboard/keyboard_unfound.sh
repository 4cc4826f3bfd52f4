#!/usr/bin/env bash
# A controller keyboard the plug-in does not find on MIDI, end to end: the "Clavix" model, which
# no definition of controllers.prefmidi.xml names (no screens), its MIDI handed to the instance by
# the host. A new user's instance starts with the "Generic" configuration: knob 1 (controller 74)
# drives the Master Cutoff, knob 2 (71) the Filter Key Tracking and knob 3 (76) the LFO 1 Rate,
# picked up by the default pick-up (scale: the first turn, to 20, tells where the knob stands; the
# second, to 100, catches the parameter there), and the Steiner filter stays where it was. (The
# LFO 1 Rate once had controller 1, which the host gives to the Mod Wheel: nothing moved it.)
# A user's MIDI file whose default is the factory "Clavix" starts the instance on the keyboards'
# "Clavix": knob 1 sets the Steiner Cutoff and knob 2 the Steiner Resonance at once (their knob
# mode), Master Cutoff and Key Tracking stay. That default once selected the factory file's own "Clavix", read before the
# keyboards' configurations, whose knob 1 drove the Master Cutoff under that name.
# Usage: keyboard_unfound.sh <test host> <bundle> <work folder> (run inside with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# turn <knob> <controller> <parameter>: to 20 (the host's helper of the controller shows it), then
# to 100, where the parameter is awaited.
turn() {
  printf '%s\n' kbd "knob $1 20" expect-between "MIDI_CC_helper_$2_[1]=0.157:0.158" \
    kbd "knob $1 100" expect-between "$3=0.786:0.788"
}
mapfile -t generic < <(turn 1 74 Master_Cutoff; turn 2 71 Filter_Key_Tracking; turn 3 76 LFO_1_Rate)
status=0
timeout -k 5 120 "$host" "$bundle" expect Master_Cutoff=0.5 expect Filter_Key_Tracking=0 \
  "${generic[@]}" expect Steiner_Cutoff=1 expect Steiner_Resonance=0 > generic.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { tail -n 20 generic.txt >&2; fail "the keyboard did not play \"Generic\" (status $status)"; }

midi="$XDG_DATA_HOME/Korvane/MIDI"
mkdir -p "$midi"
cat > "$midi/plugin.prefmidi.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<rootnode version="2">
  <defaultmidiconfig deprecated="1" name="Clavix" factory="1"/>
</rootnode>
XML
status=0
timeout -k 5 120 "$host" "$bundle" kbd "knob 1 40" expect-between Steiner_Cutoff=0.314:0.316 \
  kbd "knob 2 90" expect-between Steiner_Resonance=0.708:0.710 \
  expect Master_Cutoff=0.5 expect Filter_Key_Tracking=0 > default.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || { tail -n 20 default.txt >&2; fail "the user's default \"Clavix\" did not play the keyboards' configuration (status $status)"; }
echo "keyboard_unfound: \"Generic\" for a new user, the keyboards' \"Clavix\" as the user's default"
