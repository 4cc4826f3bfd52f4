#!/usr/bin/env bash
# A preset's sound does not depend on the synthesizer's connection, end to end. The first host
# connects to the simulator (every layer at 0), sets the morph to 25 %, and the host sets the
# ladder filter's cutoff to 70 % and its resonance to 40 %: the editor processor moves both
# layers of each so that its morph gives the value (A by (1 - m) d / D, B by m d / D, D = m² +
# (1 - m)²). At 80 % the processor derives the current values from the layers again. That sound is
# saved as "Morph Trip" in the bank MyBank through the toolbar's settings menu and save form; the
# file holds the layers apart and current values that are the layers' morph, A + (B - A) m. A new
# host without the synthesizer loads the preset from the library page: the same values.
# Usage: preset_morph.sh <test host> <bundle> <work folder> <simulator> <controllers file>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
. "$here/../lib/library_seed.sh"
mkdir -p "$work"

cd "$work"
saved="$user/MyBank/Morph Trip"
# Window pixels as in preset_roundtrip.sh, the save form's author (650, 453; the synthesizer's preset
# has none), and Connect in the header (1128, 20; E8A33D at (1100, 12) once the editor shows). The
# list's row k has its lower edge at (500, 397 + 24k) in a colour of its own, the background
# (262A31) below the last row. The host's edit of the ladder filter leaves as the layers' NRPNs,
# the resonance's layer B (1058: 0x22, then 0x08) last.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
  expect-pixel 1100,12=E8A33D editor connecting.png \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" process 10 \
  set Morph=0.25 process 10 process 10 \
  set Ladder_Cutoff=0.7 set Ladder_Resonance=0.4 process 10 sim-log "IN  B0 62 22" sim-log "IN  B0 63 08" process 10 \
  expect Ladder_Cutoff=0.7 expect Ladder_Resonance=0.4 \
  set Morph=0.8 process 10 process 10 \
  expect-between Ladder_Cutoff=0.38:0.40 expect-between Ladder_Resonance=0.22:0.23 \
  menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D \
  click 650,345 key ctrl+a type "Morph Trip" click 600,381 key ctrl+a type MyBank \
  click 650,453 key ctrl+a type Tester \
  click 782,602 expect-pixel 800,595=262A31 \
  editor connected.png close-editor
[ -f "$saved" ] || fail "no file at $saved"

value() { # name: its value in the saved file
  grep -aoE "[0-9] $1 [-0-9.e]+" "$saved" | head -1 | awk '{ print $3 }'
}
morph=$(value Morph)
awk -v m="$morph" 'BEGIN { exit !(m > 0.7999 && m < 0.8001) }' || fail "the saved morph is $morph, not 0.8"
expects=()
for name in Ladder_Cutoff Ladder_Resonance; do
  current=$(value "$name")
  a=$(value "${name}_A")
  b=$(value "${name}_B")
  [ -n "$current" ] && [ -n "$a" ] && [ -n "$b" ] || fail "the saved file lacks $name or its layers"
  # The layers lie apart, and the current value is their morph at 80 %.
  awk -v a="$a" -v b="$b" -v c="$current" -v m="$morph" \
    'BEGIN { d = c - (a + (b - a) * m); exit !(b - a > 0.1 || a - b > 0.1) || !(d < 1e-4 && d > -1e-4) }' ||
    fail "$name: current $current is not the morph of its layers $a and $b at $morph"
  expects+=(expect-between "$name=$(awk -v c="$current" 'BEGIN { printf "%.6f:%.6f", c - 1e-4, c + 1e-4 }')")
done

# A new host without the synthesizer loads Morph Trip: the same current values.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 expect-not-pixel 505,58=E8A33D click 200,68 type Trip \
  expect-not-pixel 500,397=262A31 expect-pixel 500,421=262A31 double-click 100,387 \
  expect-between Morph=0.7999:0.8001 "${expects[@]}" \
  click 644,20 expect-pixel 505,58=E8A33D editor plain.png \
  close-editor
echo "preset_morph: saved beside the synthesizer at morph 0.8 and loaded without it, with the same values"
