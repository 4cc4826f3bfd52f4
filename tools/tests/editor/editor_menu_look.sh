#!/usr/bin/env bash
# The Hold and Time Div. menus in the panel's menu look, end to end: each opens over the master
# section in the menus' own background (#323741), not in the section's colour (QNX_SECTION
# #262A31) in which a menu showed neither its background nor its edges and the Pedal 2 knob's arc
# ends under its foot looked like two scroll arrows. The screen is looked at (the menus are
# windows of their own) until the menu's colour shows inside it, 20 s at most.
# Usage: editor_menu_look.sh <test host> <bundle> <work folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
poller=
stop_poller() { if [ -n "$poller" ]; then kill "$poller" 2> /dev/null || true; fi; }
trap stop_poller EXIT
# The editor's window sits at the screen's top-left corner (the host places it at 0, 0). At 100 %:
# the welcome question's box (600, 420) while it shows and its "No" (636, 502); the Hold box
# (380, 474), its menu's empty right of the "Hold" header at (445, 500); the Time Div. box
# (440, 474), its menu's empty right of "1/4" at (560, 560).
menu_shown() {
  local name=$1 at=$2
  for _ in $(seq 200); do
    import -window root PNG24:screen.png 2> /dev/null || true
    if [ -s screen.png ] && [ "$(python3 "$here/../lib/png_area.py" screen.png "$at,1,1 near 323741 4")" = 1 ]; then
      cp screen.png "$name.png"
      break
    fi
    sleep 0.1
  done
  touch "$name.done"
}
(menu_shown hold 445,500 && menu_shown timediv 560,560) &
poller=$!
XDG_DATA_HOME="$work/data" "$host" "$bundle" editor open.png \
  click-if-pixel 600,420=262A31/1B1D22 636,502 \
  click 380,474 play-until hold.done key escape \
  click 440,474 play-until timediv.done key escape close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
[ -s hold.png ] || fail "the Hold menu did not show in the menus' colour (see screen.png)"
[ -s timediv.png ] || fail "the Time Div. menu did not show in the menus' colour (see screen.png)"
echo "editor_menu_look: the Hold and Time Div. menus show their own background"
