#!/usr/bin/env bash
# The banks row of the library page with 20 user banks, end to end: "Bank 1" ... "Bank 20", one
# preset each ("Tone 1" ... "Tone 20", cutoff 0.5 but Tone 1 0.125 and Tone 20 0.875) beside the
# two factory banks.
# - the banks stay on their one row, which scrolls sideways: the Types row below keeps its place
#   and its background, and the row shows its scroll bar;
# - the wheel over the row scrolls it to its end, where a click on the last chip (Bank 20, the
#   banks reading as a person reads numbers) narrows the list to Tone 20, which a double click
#   loads; the wheel back brings Bank 1, which a click narrows to Tone 1; the scroll bar's thumb
#   dragged to the right end shows Bank 20 again.
# Usage: library_many_banks.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
for i in $(seq 1 20); do
  case $i in
    1) cutoff=0.125 ;;
    20) cutoff=0.875 ;;
    *) cutoff=0.5 ;;
  esac
  seed "Tone $i" "Bank $i" "$cutoff"
done

cd "$work"
# Window pixels: the header's Library button at (644, 20), (905, 79) on the page's background
# (262A31) once it shows. The banks row covers x 100 to 808 at y 144 to 168 (its chips centred on
# y 156), its scroll bar below it at y 170 to 176 with its thumb at the left end first; the Types
# row at y 176 to 200, its last chip ending left of x 700. Scrolled to its end the row's last
# chip ends a gap left of x 808. The first user bank's chip lies at x 370 before the row
# scrolls. The active filter's chip at (57, 325) takes the filter away (the browser's background
# shows there once it has gone). Row k of the list is
# centred at y = 387 + 24k with its separator line (393E44) at y = 397 + 24k over the browser's
# background (262A31).
one_row="expect-pixel 500,397=393E44 expect-pixel 500,421=262A31"
all_rows="expect-pixel 500,$((397 + 24 * 20))=393E44"
loads() { # the cutoff's bounds of the preset the double click on the only row loads
  echo "double-click 150,387 expect-between Ladder_Cutoff=$1 click 57,325 expect-pixel 57,325=262A31"
}
# shellcheck disable=SC2046
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 expect-pixel 905,79=262A31 $all_rows editor banks-row.png \
  expect-pixel 700,188=262A31 expect-pixel 700,204=262A31 expect-not-pixel 110,173=262A31 \
  wheel 450,156 -40 click 790,156 $one_row editor banks-end.png $(loads 0.8749:0.8751) \
  wheel 450,156 40 click 370,156 $one_row editor banks-start.png $(loads 0.1249:0.1251) \
  drag 110,173 720,0 click 790,156 $one_row $(loads 0.8749:0.8751) \
  close-editor
echo "library_many_banks: 20 user banks on one row, each reachable"
