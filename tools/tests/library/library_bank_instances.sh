#!/usr/bin/env bash
# What one instance changes in the library's banks is listed at once by another instance of the
# same library, end to end: two instances in one host over the user bank "Bank 2" (Tone 1). Both
# open their library page (the banks row lists "Factory 3.0", "Quartonyx 12 Factory 2.0",
# "Bank 2"). In the second, "Save Preset As..." saves the loaded preset as "Tone 2" into the new
# bank "Bank 3": the first instance's banks row lists "Bank 3" without a restart (its watch of the
# library sees the change). The second renames "Bank 3" "Bank 3 Renamed" from the bank's menu: the first
# lists the longer name. The second deletes it (its question answered Ok): the first lists it no
# more.
# Usage: library_bank_instances.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Tone 1" "Bank 2" 0.5
cd "$work"
# Window pixels: the header's Library button at (644, 20), the settings menu at (567, 20); (505, 58)
# is on the panel's MIXER title (E8A33D) while the page is closed. On the page row k of the list
# is centred at y = 387 + 24k, its separator line (393E44) at y = 397 + 24k. The banks list's
# chips are centred on y 156; the fourth covers (420, 150) with its colour 2D323B (the browser's
# background 262A31 while there is none); "Bank 3 Renamed" covers (490, 147), "Bank 3" does not.
# The save form: its name (650, 345), bank (600, 381) and "Save" (782, 602), (800, 595) E8A33D
# while the form shows. The bank's menu (a right click) deletes with its first entry and renames
# with its second; the rename popup's text box at (700, 463) and its "Ok" at (731, 505); the
# delete question's "Ok" at (731, 510); the popups' left border (E8A33D) covers (392, 460) while
# one shows.
renamed_x=490
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  "$host" "$bundle" click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44 \
  expect-pixel 420,150=262A31 editor first-before.png \
  add-instance use 1 click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44 \
  double-click 100,387 sync \
  menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D \
  click 650,345 key ctrl+a type "Tone 2" click 600,381 key ctrl+a type "Bank 3" click 782,602 \
  pointer-move 400,880 expect-pixel 800,595=262A31 expect-file-line "$user/Bank 3/Tone 2" "Tone 2" expect-pixel 420,150=2D323B \
  use 0 expect-pixel 420,150=2D323B expect-pixel "$renamed_x",147=262A31 editor first-saved.png \
  use 1 right-drag 420,156 0,0 expect-popup key down key down key return expect-no-popup \
  expect-pixel 392,460=E8A33D sync click 700,463 key End type " Renamed" click 731,505 expect-not-pixel 392,460=E8A33D \
  expect-file-line "$user/Bank 3 Renamed/Tone 2" "Tone 2" \
  use 0 expect-pixel "$renamed_x",147=2D323B editor first-renamed.png \
  use 1 right-drag 420,156 0,0 expect-popup key down key return expect-no-popup expect-pixel 392,460=E8A33D \
  click 731,510 expect-not-pixel 392,460=E8A33D expect-pixel 420,150=262A31 \
  use 0 expect-pixel 420,150=262A31 editor first-deleted.png \
  close-editor > run.txt 2>&1 || { cat run.txt >&2; fail "the host's commands failed (a bank change not listed by the other instance?)"; }
[ ! -e "$user/Bank 3 Renamed" ] || fail "the deleted bank's folder is still there"
echo "library_bank_instances: the other instance listed the saved, renamed and deleted bank without a restart"
