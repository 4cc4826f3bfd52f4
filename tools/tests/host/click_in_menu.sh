#!/usr/bin/env bash
# The test host's click-in-menu, on the "Configs" menu of the editor's MIDI page, as a user
# chooses an item with the mouse: the header's MIDI button (816, 20) opens the page (the Hold
# control at (380, 474) in the learn colour 5B2E8E), "Configs" (563, 631) opens the menu below it,
# its first item "Save Current Config As..." at (600, 690) shows the save form (its name field,
# 2D323B at (640, 760)).
#   chosen    The item clicked as soon as the menu shows (no pause: the toolkit drops a release
#             that comes that soon, and the command clicks again): the menu has gone, the form
#             shows, and the host tells how many clicks the choice took.
#   no-menu   Nothing opened: the command fails within its bound, saying that no menu showed.
#   no-item   The menu's top edge (600, 646: the menu's window starts at y 644, its first item
#             lower), where no item is: the menu stays open, and the command fails within its
#             bound, saying that it still shows.
# Usage: click_in_menu.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
page=(expect-pixel 380,474=2D323B click 816,20 expect-pixel 380,474=5B2E8E)
# run <name> <host commands>...: one host with a data folder of its own, past the new user's
# welcome, its output in <name>.txt; the host's exit status is the function's.
run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  QUARTONYX_NO_WELCOME=1 XDG_DATA_HOME="$work/$name/data" "$host" "$bundle" "$@" > "$work/$name.txt" 2>&1
}
run chosen "${page[@]}" click 563,631 click-in-menu 600,690 expect-no-popup expect-pixel 640,760=2D323B \
  editor chosen.png close-editor || { cat chosen.txt >&2; fail "the item clicked at once did not show the form"; }
grep -q 'editor: no X display' chosen.txt && { echo "editor: no X display"; exit 0; }
clicks=$(awk -F'\t' '$1 == "click-in-menu" { print $3 }' chosen.txt)
[ -n "$clicks" ] || fail "the host told no clicks: $(cat chosen.txt)"
if run no-menu "${page[@]}" click-in-menu 600,690; then
  fail "click-in-menu passed with no menu open"
fi
grep -q '^click-in-menu: no pop-up menu showed at 600,690 after 20000 ms$' no-menu.txt \
  || fail "no line telling that no menu showed: $(cat no-menu.txt)"
if run no-item "${page[@]}" click 563,631 click-in-menu 600,646; then
  fail "click-in-menu passed on the menu's edge"
fi
grep -Eq '^click-in-menu: the menu at 600,646 still shows after [0-9]+ clicks in 20000 ms$' no-item.txt \
  || fail "no line telling that the menu still shows: $(cat no-item.txt)"
echo "click_in_menu: the item chosen in $clicks; no menu and a place without an item each told within the bound"
