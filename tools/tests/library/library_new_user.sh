#!/usr/bin/env bash
# The Library as a new user meets it, end to end: a fresh home whose library holds the factory
# presets only (14 rows by name: Acid Line, Bell Tines, Drawbar Nine, ...).
# - the Designers row lists the factory's designer (Korvane, 14 presets);
# - characteristics chosen narrow the characteristics: after Digital (Bell Tines and Pulse
#   Runner) Noise, which neither has, dims and takes no click, and Sequence/Loop (Pulse Runner's)
#   narrows the rows to one;
# - a subtype chosen shows as a chip: Bass, then its subtype Plucked Bass (Acid Line); a click on
#   the Bass chip leaves the subtype's chip, which still filters, and a click on it brings every
#   row back;
# - a like outlives loads: Ctrl+L on Acid Line's row, Bell Tines loaded, then Acid Line again:
#   the header's heart shows the like; the factory file stays as it was.
# Usage: library_new_user.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"

mkdir -p "$work"
cd "$work"
# Window pixels: the header's Library button at (644, 20); the header's heart at (536, 19), its
# face at (528, 12) in the accent colour (E8A33D) while it is on; the preset's name in the header
# within (296, 7, 168, 26). On the page, the filter rows' chips are drawn on 2D323B over the
# browser's background (262A31): Designers at y = 252 (Korvane from x 100), Types at y = 188
# (Bass at x 124), Subtypes at y = 220 once Bass is chosen (Plucked Bass at x 220), Character at
# y = 284 (Digital at x 124, Noise within (222, 276, 44, 16), Sequence/Loop at x 325). The active
# filters' chips lie at y = 325 from x 22 (the first chip centred at x 57). Row k of the list is
# centred at y = 387 + 24k with its separator line (393E44) at y = 397 + 24k, the background
# below the last row; its heart at (52, 384 + 24k) is filled with E8A33D once liked.
rows() { # the last row that must be there, then the first that must not
  echo "expect-pixel 500,$((397 + 24 * $1))=393E44 expect-pixel 500,$((397 + 24 * $2))=262A31"
}
every_row="expect-pixel 500,$((397 + 24 * 13))=393E44"
name=296,7,168,26
noise=222,276,44,16
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 $every_row expect-pixel 103,252=2D323B editor new-user.png \
  mark-screen click 124,284 $(rows 1 2) expect-changed $noise editor digital.png \
  click 243,284 click 325,284 $(rows 0 1) editor sequence.png \
  click 325,284 click 124,284 $every_row \
  click 124,188 $(rows 2 3) click 220,220 $(rows 0 1) editor subtype.png \
  mark-screen click 57,325 expect-changed 20,314,300,24 expect-pixel 30,325=2D323B $(rows 0 1) editor subtype-chip.png \
  click 57,325 $every_row \
  click 100,387 expect-pixel 700,387=4A505C key ctrl+l expect-pixel 52,384=E8A33D \
  mark-screen double-click 100,411 expect-changed $name expect-not-pixel 528,12=E8A33D \
  mark-screen double-click 100,387 expect-changed $name expect-pixel 528,12=E8A33D editor liked-again.png \
  close-editor

factory_copy="$presets/Quartonyx Connect/Factory/Factory 3.0/Acid Line"
cmp -s "$factory_copy" "$factory/Factory/Factory 3.0/Acid Line" || fail "the liked factory preset's file changed"
liked=$(sqlite3 "$presets/db.db3" "SELECT name FROM Preset_Id WHERE favorite = 1" | tr '\n' ' ')
[ "$liked" = "Acid Line " ] || fail "liked presets: '$liked', expected Acid Line"
echo "library_new_user: the factory's designer listed; characteristics narrowed each other; a subtype's chip"
echo "library_new_user: outlived its type's; a liked factory preset showed its like when loaded again"
