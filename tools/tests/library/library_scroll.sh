#!/usr/bin/env bash
# The library page's list reaches every row of a large library, end to end: 2,000 user presets
# ("Zulu 0001" ... "Zulu 2000", bank Many) beside the 14 factory presets, 2,014 rows by name, the
# last one "Zulu 2000". Each way a user has reaches the last row, and the row reached is the one
# loaded (each preset has its own cutoff: Acid Line, the first row, 0.4; Zulu 0017, row 30, 0.25;
# Zulu 2000 0.875; every other 0.5):
# - the keys: a click on the first row, Down 30 times (the selection stays in view), Return loads
#   row 30; Page Down, End (the last row selected at the bottom of the view), Return loads it;
#   Home brings the first row back to the top and Return loads it;
# - the wheel, over the NAME column down to the end of the list (a double click loads the last
#   row), then over the DESIGNER column back to its top (a double click loads the first row);
# - the scroll bar on the list's right, drawn once the rows outgrow the view: its thumb dragged to
#   the bottom shows the last row, which a double click loads;
# - a click on the row the view cuts off at its top, then Down: the row below it is selected and
#   whole, the view going back one and a half rows at most; a Shift click below the last row and
#   Ctrl+A then leave the selection as it is.
# Usage: library_scroll.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
# One read of the factory preset, 2,000 files written from it (the seed function forks per file).
bank=Many
mkdir -p "$user/$bank"
template=$(< "$factory/Factory/Factory 3.0/Acid Line")
for i in $(seq -w 1 2000); do
  name="Zulu $i"
  case $i in
    0017) cutoff=0.25 ;;
    2000) cutoff=0.875 ;;
    *) cutoff=0.5 ;;
  esac
  preset=${template/"9 Acid Line 11 Factory 3.0"/"${#name} $name ${#bank} $bank"}
  printf '%s\n' "${preset//Ladder_Cutoff 0.40000001/Ladder_Cutoff $cutoff}" \
    | sed "s/\(Ladder_Cutoff_[AB]\) 0.40000001/\1 $cutoff/g" > "$user/$bank/$name"
done

cd "$work"
# Window pixels: the header's Library button at (644, 20). The list's view covers y 374 to 904
# (22 rows of 24 and 2 pixels) with its scroll bar at x 810 to 816; row k of the view's top
# position is centred at y = 387 + 24k with its separator line (393E44) at y = 397 + 24k over the
# browser's background (262A31), a selected row on the selection colour (4A505C). Scrolled to its
# end, the view shows the last row at y 856 to 879 (its separator at 879, lighter when the row is
# selected) above the list's blank last row, which has none (903). A row the keys move to near the bottom of the view is kept
# three rows above it, at y 832 to 855.
loads() { # the preset that must be loaded, by its cutoff
  case $1 in
    Acid) echo "expect-between Ladder_Cutoff=0.3999:0.4001" ;;
    row30) echo "expect-between Ladder_Cutoff=0.2499:0.2501" ;;
    last) echo "expect-between Ladder_Cutoff=0.8749:0.8751" ;;
  esac
}
at_end="expect-not-pixel 500,879=262A31 expect-pixel 500,903=262A31"
# The first host scans the 2,014 presets: its list is whole once the library is ready (the log
# says so; the page shows its first rows before the scan has ended and lists them again after).
logging_bundle "$bundle"
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$copy" \
  expect-file-line "$log" "The preset library is ready" click 644,20 expect-pixel 500,$((397 + 24 * 20))=393E44 editor scroll-page.png \
  expect-not-pixel 813,379=262A31 \
  click 100,387 expect-pixel 700,387=4A505C $(for _ in $(seq 30); do echo key Down; done) \
  expect-pixel 700,844=4A505C editor scroll-down30.png key Return $(loads row30) \
  key Page_Down expect-pixel 700,844=4A505C key End expect-pixel 700,867=4A505C $at_end \
  editor scroll-end.png key Return $(loads last) \
  key Home expect-pixel 700,387=4A505C key Return $(loads Acid) \
  wheel 150,600 -1150 $at_end double-click 150,867 expect-pixel 700,867=4A505C $(loads last) \
  editor scroll-wheel.png \
  wheel 600,600 1150 double-click 150,387 expect-pixel 700,387=4A505C $(loads Acid) \
  drag 813,379 0,600 $at_end double-click 150,867 expect-pixel 700,867=4A505C $(loads last) \
  editor scroll-bar.png \
  close-editor
# A click on the row the view cuts off at its top, then Down: the row below it, already whole in
# view, is selected and the view goes back one and a half rows (36 pixels), not the two and two
# thirds that would put the row three rows below the view's top. Each wheel notch scrolls the view
# 44 pixels: after two, row 3 (Drifting Fog) shows its last 8 pixels, y 374 to 381 (its
# separator), and row 4 (Felt Keys) lies at y 382 to 405; after Down it lies at y 418 to 441,
# above row 5 (442 to 465). Pulled back further, row 4 would cover y 446; not pulled, not y 420.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$copy" \
  expect-file-line "$log" "The preset library is ready" click 644,20 expect-pixel 500,$((397 + 24 * 20))=393E44 \
  wheel 150,600 -1 expect-pixel 500,377=393E44 wheel 150,600 -1 expect-pixel 500,381=393E44 \
  expect-pixel 500,405=393E44 click 150,378 expect-pixel 700,378=4A505C \
  key Down expect-pixel 700,420=4A505C sync expect-pixel-now 700,420=4A505C expect-pixel-now 700,439=4A505C \
  expect-pixel-now 700,446=262A31 editor scroll-cut-off.png \
  close-editor > cut-off.out 2>&1 \
  || { cat cut-off.out >&2; fail "Down from a row cut off at the top did not pull the view back one and a half rows"; }
# The list has no select-all key and a click on the blank row after the last one selects nothing:
# End selects the last row (y 856 to 879), and a Shift click on the blank row below it (y 880 to
# 903) and Ctrl+A leave it the one selected row.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$copy" \
  expect-file-line "$log" "The preset library is ready" click 644,20 expect-pixel 500,$((397 + 24 * 20))=393E44 \
  click 100,387 expect-pixel 700,387=4A505C key End expect-pixel 700,867=4A505C $at_end \
  hold shift click 150,891 release shift key ctrl+a sync expect-pixel-now 700,867=4A505C \
  expect-pixel-now 700,843=262A31 editor scroll-below-rows.png \
  close-editor > below-rows.out 2>&1 || { cat below-rows.out >&2; fail "a click below the rows or Ctrl+A changed the selection"; }
echo "library_scroll: the keys, the wheel and the scroll bar reached the last of 2,014 rows and loaded it;" \
  "Down from a row cut off at the top went back one and a half rows; a Shift click below the rows and Ctrl+A kept the selection"
