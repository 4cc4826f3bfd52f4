#!/usr/bin/env bash
# The focus ring of the library page's list stays around the list's view when the rows scroll:
# 100 user presets beside the factory ones; a click on the first row gives the list the focus and
# its white ring (FFFFFF) just above the view's top (y 371; the view covers y 374 to 904). Three
# wheel notches down scroll the rows, and End scrolls them to the last: each time the ring is
# still just above the view, and the filters and the search bar above it (x 10 to 820, y 30 to
# 369) hold no part of it (an edge across the list's width, or its sides, are hundreds of white
# pixels).
# Tab from the list goes on to a control the page leaves in sight: the header's Library button
# (its ring across (644, 3)), never to the panel's first knob behind the page (its ring an empty
# square over the page at (20, 72, 50, 50)); the list's ring goes.
# Usage: library_focus_ring.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
for i in $(seq -w 1 100); do seed "Yank $i" Ring 0.5; done
cd "$work"
ring=FFFFFF
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 expect-pixel 500,$((397 + 24 * 20))=393E44 \
  click 100,387 expect-pixel 700,387=4A505C expect-pixel 500,371=$ring editor ring-before.png \
  mark-screen wheel 150,600 -3 expect-changed 100,400,600,400 expect-pixel 500,371=$ring editor ring-wheel.png \
  key End expect-pixel 700,867=4A505C expect-pixel 500,371=$ring editor ring-end.png \
  key tab expect-pixel 644,3=$ring expect-not-pixel 500,371=$ring editor ring-tab.png \
  > ring.out 2>&1 || { cat ring.out >&2; fail "failed"; }
for shot in ring-before ring-wheel ring-end; do
  white=$(python3 "$(dirname "$0")/../lib/png_area.py" "$shot.png" "10,30,810,339 near $ring 0") \
    || fail "$shot.png could not be read"
  [ "$white" -lt 100 ] || fail "$shot.png: a white line over the filters and the search bar ($white pixels)"
done
hidden=$(python3 "$(dirname "$0")/../lib/png_area.py" ring-tab.png "20,72,50,50 near $ring 0") || fail "ring-tab.png could not be read"
[ "$hidden" = 0 ] || fail "Tab from the list ringed the panel's knob behind the page ($hidden white pixels)"
echo "library_focus_ring: the ring stays around the list's view when the rows scroll;" \
  "Tab from the list goes to the header, not behind the page"
