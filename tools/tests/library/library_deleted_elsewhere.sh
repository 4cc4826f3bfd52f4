#!/usr/bin/env bash
# A preset that another host program deletes while it is loaded and edited here leaves the info
# panel to the next preset loaded, end to end: host A and host B (another process, on a display of
# its own) share one library of three user presets, listed by the page's User button in rows 0 to
# 2: "A Gone" (bank Old, type Pad / Warm Pad, comment "Soft and slow."), "B Keep" (bank Mine) and
# "C Keep" (bank Pads, type Bass / Plucked Bass, its own comment). Host A loads A Gone and edits
# it (Steiner Cutoff); host B loads A Gone too and deletes it with the panel's Delete. Host A's list follows (two
# rows), A loads C Keep with a double click, and its panel (name, bank, type, designer, comment)
# shows what a click on C Keep's row shows: C Keep's own fields, never the deleted preset's
# bank, type or comment beside C Keep's name.
# Usage: library_deleted_elsewhere.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "A Gone" Old 0.125
seed "B Keep" Mine 0.5
seed "C Keep" Pads 0.25
sed -i -e "s|7 Korvane|9 Pad Maker|" -e "s|34 Squelchy line; turn the resonance.|14 Soft and slow.|" \
  -e "s|7 Subtype 12 Plucked Bass 4 Type 4 Bass|7 Subtype 8 Warm Pad 4 Type 3 Pad|" "$user/Old/A Gone"
# Saved by the user, as Save As writes them: not factory presets.
sed -i "s|7 Unknown 0 0 0 0 1 0 |7 Unknown 0 0 0 0 0 0 |" "$user"/*/*
cd "$work"
# A logging copy for each host (what each library did, told on failure).
main=$work
for side in a b; do
  work=$main/copy-$side
  mkdir -p "$work"
  logging_copy "$bundle" "database info" "preset info"
  printf -v "bundle_$side" '%s' "$copy"
  printf -v "log_$side" '%s' "$log"
done
work=$main
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# Window pixels as in library_info.sh and library_selection.sh: the header's Library button at
# (644, 20); on the page the search field (100, 68) 323740 once the page shows, the User button
# (665, 68); row k of the list centred at y = 387 + 24k, on the selection colour (4A505C) while it
# is the current row, its lower edge (500, 397 + 24k) the list's background (262A31) below the
# last row. The panel's fields lie in (840, 118, 324, 280); its Delete at (900, 893) deletes the
# loaded preset, its question (the popup's left border E8A33D at (392, 460)) answered by its Ok
# (731, 493).
panel=840,118,324,280
open_user=(click 644,20 expect-pixel 100,68=323740 click 665,68)
three_rows=(expect-not-pixel 500,445=262A31 expect-pixel 500,469=262A31)
two_rows=(expect-not-pixel 500,421=262A31 expect-pixel 500,445=262A31)
bash "$(dirname "$0")/../lib/own_display.sh" "$host" "$bundle_b" expect-file-line a-edited.txt 1 \
  "${open_user[@]}" "${three_rows[@]}" double-click 100,387 expect-pixel 700,387=4A505C \
  click 900,893 expect-pixel 392,460=E8A33D click 731,493 expect-not-pixel 392,460=E8A33D "${two_rows[@]}" \
  write b-deleted.txt 1 \
  expect-file-line a-done.txt 1 close-editor > b.out 2>&1 &
b_pid=$!
a_status=0
"$host" "$bundle_a" "${open_user[@]}" "${three_rows[@]}" double-click 100,387 expect-pixel 700,387=4A505C \
  set Steiner_Cutoff=0.9 process 4 write a-edited.txt 1 \
  expect-file-line b-deleted.txt 1 "${two_rows[@]}" \
  mark-screen double-click 100,411 expect-pixel 700,411=4A505C expect-changed $panel editor loaded.png \
  click 700,387 expect-pixel 700,387=4A505C click 700,411 expect-pixel 700,411=4A505C \
  editor clicked.png expect-same loaded.png clicked.png $panel \
  write a-done.txt 1 close-editor > a.out 2>&1 || a_status=$?
hosts_ended_well ||
  fail "after host B deleted the preset host A had loaded and edited, host A's panel did not show the next" \
    "preset loaded as a click on its row does (or a host's commands failed)"
[ ! -e "$user/Old/A Gone" ] || fail "host B's Delete left A Gone's file"
[ -e "$user/Pads/C Keep" ] || fail "C Keep's file went"
echo "library_deleted_elsewhere: after another host program deleted the loaded, edited preset, the" \
  "info panel showed the next preset loaded with its own bank, type and comment"
