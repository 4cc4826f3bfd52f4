#!/usr/bin/env bash
# Names the save form refuses or takes as an existing one, end to end, over one user preset (My
# Pad, bank Pads) beside the factory library:
# - saved under a factory bank's name ("Factory 3.0") the form refuses it ("Reserved bank name")
#   and nothing is written;
# - saved as "my pad" in "pads" (the names differ from My Pad's in case only) the form asks before
#   overwriting My Pad and, confirmed, writes My Pad itself: no second file, no second bank.
# Usage: library_names.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "My Pad" Pads 0.125

cd "$work"
# Window pixels as in preset_save.sh: the header's Library button at (644, 20), (905, 79) on the
# page's background (262A31) once it shows, (505, 58) on the panel's MIXER title (E8A33D) once it
# closed; the page's search bar at (200, 68), its first row at (100, 387) with its separator
# (393E44) at (500, 397) and none under the second (262A31 at (500, 421)). The settings button (567,
# 20) and its "Save Preset As..." (chosen by its text: the menu takes no click in its first quarter
# second); the save form's name (650, 345), bank (600, 381), "Cancel" (686, 602) and "Save" (782,
# 602), with (800, 595) E8A33D while the form
# shows and 262A31 once it closed. The message popup's "Ok" at (732, 497); (413, 412) is on its
# title (E8A33D) and on the form's or the panel's 262A31 otherwise.
open_form=(menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D)
fill_form() { # name bank
  fill=(click 650,345 key ctrl+a type "$1" click 600,381 key ctrl+a type "$2" click 782,602)
}
fill_form "Lead Copy" "Factory 3.0"
reserved=("${fill[@]}")
fill_form "my pad" "pads"
same=("${fill[@]}")
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 expect-pixel 905,79=262A31 click 200,68 type "My Pad" expect-pixel 500,397=393E44 \
  expect-pixel 500,421=262A31 double-click 100,387 expect-between Ladder_Cutoff=0.1249:0.1251 \
  click 644,20 expect-pixel 505,58=E8A33D \
  "${open_form[@]}" "${reserved[@]}" expect-pixel 700,412=262A31 expect-pixel 800,595=E8A33D editor names-reserved.png \
  click 732,493 expect-not-pixel 700,412=262A31 click 686,602 expect-pixel 800,595=262A31 \
  "${open_form[@]}" "${same[@]}" expect-pixel 413,412=E8A33D editor names-case.png \
  click 732,497 expect-pixel 413,412=262A31 expect-pixel 800,595=262A31 \
  close-editor
[ ! -e "$user/Factory 3.0" ] || fail "a user bank named Factory 3.0 was written: $(ls "$user/Factory 3.0")"
banks=$(ls "$user" | tr '\n' ' ')
[ "$banks" = "Pads " ] || fail "the user banks are '$banks', expected Pads alone"
presets=$(ls "$user/Pads" | tr '\n' ' ')
[ "$presets" = "My Pad " ] || fail "the bank Pads holds '$presets', expected My Pad alone"
grep -aq "6 My Pad 4 Pads" "$user/Pads/My Pad" || fail "My Pad's file does not name My Pad in Pads"
echo "library_names: a factory bank's name refused; my pad in pads taken as My Pad after the question"
