#!/usr/bin/env bash
# "Save Preset" in a session saved before its preset was renamed and moved in the library writes
# the preset's file where it is now, end to end, over two user presets (My Pad in bank Pads, Other
# in bank Leads):
# - My Pad loaded and edited (VCO 1 Pulse Width's knob dragged up), "Save Preset" writes it in
#   place (the file then keeps the preset's identity), and the host's state is saved;
# - the info panel renames it "Pad Renamed" and moves it to Leads (its file moves with it);
# - a new host restores the older state (My Pad in Pads), the knob dragged down, "Save Preset":
#   Leads/Pad Renamed holds the edit, and no file is made under the old name or bank;
# - with Pad Renamed deleted, the state restored again and saved: the save form asks where the
#   preset goes and nothing is written.
# Usage: library_save_moved.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "My Pad" Pads 0.125
seed "Other" Leads 0.25
# Saved by the user, as Save As writes them: not factory presets.
sed -i "s|7 Unknown 0 0 0 0 1 0 |7 Unknown 0 0 0 0 0 0 |" "$user/Pads/My Pad" "$user/Leads/Other"

cd "$work"
# Window pixels as in library_info.sh and preset_save_in_place.sh: the header's Library button at
# (644, 20), (505, 58) on the panel's MIXER title (E8A33D) while the library page is closed; on the
# page the search field (100, 68) is 323740, the User button at (665, 68), row k centred at
# y = 387 + 24k (My Pad in row 0, Other in row 1), the list's background (262A31) below the last
# row. The info panel's name at (1000, 131), its bank's menu button at (1149, 181). The settings
# button (567, 20); the save form shows (800, 595) E8A33D. VCO 1 Pulse Width's knob is centred on
# (219, 98).
open_user=(click 644,20 expect-pixel 100,68=323740 click 665,68 expect-not-pixel 500,421=262A31 expect-pixel 500,445=262A31)
save_in_place=(menu-item "Save Preset" click 567,20)
value() { # file: its current VCO 1 Pulse Width (Vco1_Pw in the file)
  grep -ao "[0-9] Vco1_Pw [-0-9.e]*" "$1" | head -1 | awk '{ print $3 }'
}
files() { (cd "$user" && find . -type f | sort | tr '\n' ' '); }

XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  "${open_user[@]}" double-click 100,387 expect-between Ladder_Cutoff=0.1249:0.1251 \
  click 644,20 expect-pixel 505,58=E8A33D \
  drag 219,98 0,-30 expect-between VCO_1_Pulse_Width=0.55:1 "${save_in_place[@]}" \
  expect-file-line "$user/Pads/My Pad" PresetUid save before-rename.state \
  click 644,20 expect-pixel 100,68=323740 \
  click 1000,131 key ctrl+a type "Pad Renamed" key return expect-file-line "$user/Pads/Pad Renamed" "Pad Renamed" \
  menu-item Leads click 1149,181 expect-file-line "$user/Leads/Pad Renamed" "Pad Renamed" \
  editor renamed.png close-editor
[ ! -e "$user/Pads/My Pad" ] || fail "the renamed preset's old file is still there"
[ ! -e "$user/Pads/Pad Renamed" ] || fail "the moved preset's file is still in Pads"
before=$(value "$user/Leads/Pad Renamed")

XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  restore before-rename.state expect-between VCO_1_Pulse_Width=0.55:1 \
  drag 219,98 0,70 expect-between VCO_1_Pulse_Width=0:0.45 "${save_in_place[@]}" \
  editor saved.png close-editor
[ "$(files)" = "./Leads/Other ./Leads/Pad Renamed " ] || fail "the save changed the banks' files: $(files) (before: Leads/Other, Leads/Pad Renamed)"
after=$(value "$user/Leads/Pad Renamed")
awk -v v="${after:-1}" 'BEGIN { exit !(v <= 0.45) }' \
  || fail "Pad Renamed holds Pulse Width '$after' (before the save '$before'), not the edit of the restored session"

# Its file gone, the preset's own file is none: the save asks first.
rm "$user/Leads/Pad Renamed"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  restore before-rename.state expect-between VCO_1_Pulse_Width=0.55:1 \
  drag 219,98 0,70 expect-between VCO_1_Pulse_Width=0:0.45 "${save_in_place[@]}" \
  expect-pixel 800,595=E8A33D editor asked.png close-editor
[ "$(files)" = "./Leads/Other " ] || fail "the save wrote a file unasked: $(files)"
echo "library_save_moved: the older session saved into the renamed and moved file; with none left, the save asked"
