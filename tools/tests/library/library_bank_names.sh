#!/usr/bin/env bash
# Renaming a user bank from the bank's menu refuses the names Save As refuses, end to end, over
# two user banks (Pads with Glow Pad, Bass with Deep Bass) beside the factory library:
# - "factory 3.0" (a factory bank's name in another case): refused, "factory 3.0 is a reserved
#   bank name" (screenshot), nothing moves;
# - "bass" (the other user bank's name in another case, one folder on a file system that ignores
#   case): refused, nothing moves.
# Afterwards the user's banks are Bass and Pads with their presets, on disk and in the database.
# Usage: library_bank_names.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
seed "Deep Bass" Bass 0.875

cd "$work"
# Window pixels: the header's Library button at (644, 20), (905, 79) on the page's background
# (262A31) once it shows; the bank Pads in the banks list at (425, 156), whose menu renames with
# "Rename bank Pads". The rename popup's top edge (E8A33D) crosses (600, 390) while it shows, its
# text box (2D323B) covers (600, 464) and holds the caret (E6E8EC) after "Pads" at (444, 464) once
# it takes keys; its "Ok" at (731, 505). The refusal's top edge crosses (600, 404), its "Ok" at
# (732, 493).
rename() { # new name
  steps=(menu-item "Rename bank Pads" right-drag 425,156 0,0 expect-pixel 600,390=E8A33D expect-pixel 600,464=2D323B
    expect-pixel 444,464=E6E8EC key ctrl+a type "$1" click 731,505 expect-not-pixel 600,390=E8A33D
    expect-pixel 600,404=E8A33D editor "refused-$1.png" click 732,493 expect-not-pixel 600,404=E8A33D)
}
rename "factory 3.0"
reserved=("${steps[@]}")
rename "bass"
other=("${steps[@]}")
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 expect-pixel 905,79=262A31 "${reserved[@]}" "${other[@]}" close-editor > host.out 2>&1 \
  || { cat host.out >&2; fail "the host's checks failed"; }
banks=$(ls "$user" | tr '\n' ' ')
[ "$banks" = "Bass Pads " ] || fail "the user banks on disk are '$banks', expected Bass and Pads"
[ "$(ls "$user/Pads")" = "Glow Pad" ] || fail "the bank Pads holds '$(ls "$user/Pads")'"
[ "$(ls "$user/Bass")" = "Deep Bass" ] || fail "the bank Bass holds '$(ls "$user/Bass")'"
rows=$(sqlite3 "$presets/db.db3" "SELECT p.name || '/' || pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack
  WHERE p.factory = 0 ORDER BY p.name" | tr '\n' ' ')
[ "$rows" = "Bass/Deep Bass Pads/Glow Pad " ] || fail "the database's user presets: '$rows'"
echo "library_bank_names: a factory bank's name and another bank's name in another case were refused"
