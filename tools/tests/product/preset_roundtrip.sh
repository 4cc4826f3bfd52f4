#!/usr/bin/env bash
# A user preset's round trip, end to end: a seeded user preset (Glow Pad) is loaded from the
# library page, three knobs are set in the host (cutoff, resonance and drive), the edited sound is
# saved as "Round Trip" in the bank MyBank through the toolbar's settings menu and save form (the
# file holds the three values, in their layers too), and the host closes. A new host process loads
# Glow Pad, then the saved preset from the library page (the search "Trip" finds it alone): the
# three values come back, the instance's state names the preset and holds it as unmodified (the
# state of the first host, taken after the edits, holds it as modified); Ctrl+Z in the editor then
# brings Glow Pad's sound and name back in one step.
# Usage: preset_roundtrip.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125

cd "$work"
saved="$user/MyBank/Round Trip"
# Window pixels as in preset_save.sh: the header's Library button at (644, 20), (505, 58) on the
# panel's MIXER title (E8A33D) while the library page is closed; the page's search bar at
# (200, 68), its first row at (100, 387); the settings button (567, 20) and its "Save Preset As..."
# (chosen by its text: the menu takes no click in its first quarter second, and nothing it shows tells
# when that has passed); the save form's name (650, 345), bank (600, 381) and "Save" (782, 602), with
# (800, 595) E8A33D while the form shows and 262A31 once it closed.
# The search's one row (row 0 of the list in (20, 376, 780, 21): its lower edge at (500, 397) in a
# colour of its own, the background 262A31 at (500, 421) below it) is loaded; the values then
# show the preset's (near: within 1e-4).
find_and_load=(click 644,20 expect-not-pixel 505,58=E8A33D click 200,68 mark-screen type)
loaded=(expect-changed 20,376,780,70 expect-not-pixel 500,397=262A31 expect-pixel 500,421=262A31
  double-click 100,387 click 644,20 expect-pixel 505,58=E8A33D)
near_values() { for v in "$@"; do echo "expect-between ${v%=*}=$(awk -v c="${v#*=}" 'BEGIN { printf "%.5f:%.5f", c - 1e-4, c + 1e-4 }')"; done; }
knobs=(set Ladder_Cutoff=0.75 set Ladder_Resonance=0.3 set Ladder_Drive=0.6)

# The first host: Glow Pad loaded, three knobs set, saved as Round Trip in MyBank.
# shellcheck disable=SC2046
XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${find_and_load[@]}" Glow "${loaded[@]}" $(near_values Ladder_Cutoff=0.125) \
  "${knobs[@]}" sync expect Ladder_Cutoff=0.75 expect Ladder_Resonance=0.3 expect Ladder_Drive=0.6 \
  save edited.state raw-state edited.state edited.raw \
  menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D \
  click 650,345 key ctrl+a type "Round Trip" click 600,381 key ctrl+a type MyBank \
  click 782,602 expect-pixel 800,595=262A31 \
  close-editor
[ -f "$saved" ] || fail "no file at $saved"
grep -aq "10 Round Trip 6 MyBank" "$saved" || fail "the saved file is not named Round Trip in MyBank"
for value in "Ladder_Cutoff 0.75" "Ladder_Resonance 0.3" "Ladder_Drive 0.6"; do
  grep -aq "[0-9] $value" "$saved" || fail "the saved file lacks '$value'"
done
# The host's edits of the current values moved the morph layers as the synthesizer's processor
# does: Glow Pad leaves Morph at 0, where the current value is layer A's, so an edit moves A alone
# and B keeps the preset's (Acid Line's resonance, the seeded cutoff, the default drive).
near() { # file name value: the saved value of the name lies within 1e-4 of the value
  grep -ao "[0-9] $2 [-0-9.e]*" "$1" | head -1 | awk -v want="$3" '{ d = $3 - want; exit !(d < 1e-4 && d > -1e-4) }'
}
for value in Morph=0 Ladder_Cutoff_A=0.75 Ladder_Cutoff_B=0.125 Ladder_Resonance_A=0.3 Ladder_Resonance_B=0.8 \
  Ladder_Drive_A=0.6 Ladder_Drive_B=0; do
  near "$saved" "${value%=*}" "${value#*=}" || fail "the saved file lacks ${value}"
done

# The state's modified flag: a text value after the flag's name.
modified() { # raw state file
  grep -ao "__STATE__RESERVED__MODIFIED [0-9]* [01]" "$1" | awk '{ print $3 }'
}
[ "$(modified edited.raw)" = 1 ] || fail "the edited sound's state is not modified: '$(modified edited.raw)'"

# A new host process loads Glow Pad, then Round Trip: its values, by its name, unmodified. Ctrl+Z
# then undoes the load. The editor undoes by key only in the maker's standalone program: the test
# host built under that name beside it stands for it.
standalone="$(dirname "$host")/Standalone Korvane"
find_again=(click 644,20 expect-not-pixel 505,58=E8A33D click 200,68 mark-screen key ctrl+a type)
read -r -a glow <<< "$(near_values Ladder_Cutoff=0.125 Ladder_Resonance=0.8 Ladder_Drive=0)"
read -r -a trip <<< "$(near_values Ladder_Cutoff=0.75 Ladder_Resonance=0.3 Ladder_Drive=0.6)"
XDG_DATA_HOME="$work/data" "$standalone" "$bundle" \
  "${find_and_load[@]}" Glow "${loaded[@]}" "${glow[@]}" \
  "${find_again[@]}" Trip "${loaded[@]}" "${trip[@]}" editor reloaded.png \
  save reloaded.state raw-state reloaded.state reloaded.raw \
  click 505,58 key ctrl+z "${glow[@]}" \
  save undone.state raw-state undone.state undone.raw \
  close-editor
grep -aq "10 Round Trip 6 MyBank" reloaded.raw || fail "the new host's state does not name Round Trip in MyBank"
[ "$(modified reloaded.raw)" = 0 ] || fail "the reloaded preset's state is modified: '$(modified reloaded.raw)'"
grep -aq "8 Glow Pad 4 Pads" undone.raw || fail "the undone load's state does not name Glow Pad in Pads"
[ "$(modified undone.raw)" = 0 ] || fail "the undone load's state is modified: '$(modified undone.raw)'"
echo "preset_roundtrip: three knobs saved as Round Trip in MyBank; a new host loaded it with its values, named and unmodified; one undo brought Glow Pad back"
