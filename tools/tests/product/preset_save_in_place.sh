#!/usr/bin/env bash
# "Save Preset" of the toolbar's settings menu saves the edited user preset in place, end to end,
# over one user preset (My Pad, bank Pads, saved by the user: not a factory preset) beside the
# factory library:
# - My Pad loaded from the library page and edited (VCO 1 Pulse Width's knob dragged up): "Save
#   Preset" writes the edited value into My Pad's own file;
# - saved as "My Lead" through "Save Preset As..." and edited again (the knob dragged down):
#   "Save Preset" writes My Lead in place and leaves My Pad as it was saved;
# - a factory preset (Acid Line) loaded and edited: "Save Preset" is not offered (the menu's answer
#   finds no enabled entry) and the factory file keeps its bytes; saved as "My Acid" in Pads (which
#   keeps Acid Line's characteristics) and edited again, "Save Preset" writes My Acid in place;
# - a new host loads My Pad and My Lead with the values saved;
# - a factory file copied by hand into the bank (Copy Pad, its factory mark kept) is the user's:
#   edited, "Save Preset" writes it in place.
# Usage: preset_save_in_place.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
factory=$(cd "$factory" && pwd)
seed "My Pad" Pads 0.125
# A preset the user saved: the copy of a factory file loses its factory mark.
sed -i 's/ 1 0 34 Squelchy/ 0 0 34 Squelchy/' "$user/Pads/My Pad"
# A factory file the user copied into a bank of theirs by hand, its factory mark and all.
seed "Copy Pad" Pads 0.25

cd "$work"
pad="$user/Pads/My Pad"
lead="$user/Pads/My Lead"
# Window pixels as in preset_save.sh: the header's Library button at (644, 20), (505, 58) on the
# panel's MIXER title (E8A33D) while the library page is closed, (905, 79) on the page's background
# (262A31) once it shows; the page's search bar at
# (200, 68), its first row at (100, 387) with its separator (393E44) at (500, 397) and none under
# the second (262A31 at (500, 421)); the settings button (567, 20) and its "Save Preset As..." (chosen
# by its text: the menu takes no click in its first quarter second, and nothing it shows tells when
# that has passed); the save form's name (650, 345), bank (600, 381) and "Save" (782, 602), with (800,
# 595) E8A33D while
# the form shows and 262A31 once it closed. VCO 1 Pulse Width's knob is centred on (219, 98).
load=() # the steps that find a preset by a search and load it, which has the cutoff given
find_and_load() { # search text, the cutoff's bounds
  load=(click 644,20 expect-pixel 905,79=262A31 click 200,68 key ctrl+a type "$1" expect-pixel 500,397=393E44
    expect-pixel 500,421=262A31 double-click 100,387 expect-between "Ladder_Cutoff=$2"
    click 644,20 expect-pixel 505,58=E8A33D)
}
save_in_place=(menu-item "Save Preset" click 567,20)
value() { # file: its current VCO 1 Pulse Width (Vco1_Pw in the file)
  grep -ao "[0-9] Vco1_Pw [-0-9.e]*" "$1" | head -1 | awk '{ print $3 }'
}
factory_file="$presets/Quartonyx Connect/Factory/Factory 3.0/Acid Line"

find_and_load "My Pad" 0.1249:0.1251
first=("${load[@]}")
find_and_load Acid 0.3999:0.4001
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  expect-pixel 505,58=E8A33D "${first[@]}" \
  drag 219,98 0,-30 expect-between VCO_1_Pulse_Width=0.55:1 editor edited.png \
  "${save_in_place[@]}" editor saved-in-place.png \
  menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D \
  click 650,345 key ctrl+a type "My Lead" click 782,602 expect-pixel 800,595=262A31 \
  drag 219,98 0,70 expect-between VCO_1_Pulse_Width=0:0.45 "${save_in_place[@]}" \
  "${load[@]}" drag 219,98 0,-30 expect-between VCO_1_Pulse_Width=0.55:1 \
  "${save_in_place[@]}" editor factory-edited.png \
  menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D \
  click 650,345 key ctrl+a type "My Acid" click 600,381 key ctrl+a type Pads click 782,602 expect-pixel 800,595=262A31 \
  drag 219,98 0,70 expect-between VCO_1_Pulse_Width=0:0.45 "${save_in_place[@]}" \
  close-editor
[ -f "$lead" ] || fail "no file at $lead"
pad_value=$(value "$pad")
lead_value=$(value "$lead")
awk -v v="${pad_value:-0}" 'BEGIN { exit !(v >= 0.55) }' || fail "My Pad's file holds Pulse Width '$pad_value', not the edit saved in place"
awk -v v="${lead_value:-1}" 'BEGIN { exit !(v <= 0.45) }' || fail "My Lead's file holds Pulse Width '$lead_value', not the edit saved in place"
grep -aq "Styles,Acid|Bright" "$user/Pads/My Acid" || fail "My Acid, saved as from Acid Line, lost Acid Line's characteristics"
acid_value=$(value "$user/Pads/My Acid")
awk -v v="${acid_value:-1}" 'BEGIN { exit !(v <= 0.45) }' || fail "My Acid's file holds Pulse Width '$acid_value', not the edit saved in place"
cmp -s "$factory_file" "$factory/Factory/Factory 3.0/Acid Line" || fail "the factory file Acid Line was written"

# A new host loads what was saved.
find_and_load "My Pad" 0.1249:0.1251
first=("${load[@]}")
find_and_load "My Lead" 0.1249:0.1251
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  expect-pixel 505,58=E8A33D "${first[@]}" expect-between VCO_1_Pulse_Width=0.55:1 \
  "${load[@]}" expect-between VCO_1_Pulse_Width=0:0.45 \
  close-editor
# The hand-made copy is the user's: edited, "Save Preset" writes it in place.
find_and_load "Copy Pad" 0.2499:0.2501
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  expect-pixel 505,58=E8A33D "${load[@]}" drag 219,98 0,-30 expect-between VCO_1_Pulse_Width=0.55:1 \
  "${save_in_place[@]}" editor copy-saved.png close-editor
copy_value=$(value "$user/Pads/Copy Pad")
awk -v v="${copy_value:-0}" 'BEGIN { exit !(v >= 0.55) }' || fail "Copy Pad's file holds Pulse Width '$copy_value', not the edit saved in place"
echo "preset_save_in_place: My Pad, its copies and a hand-made copy saved in place; the factory preset stayed read-only"
