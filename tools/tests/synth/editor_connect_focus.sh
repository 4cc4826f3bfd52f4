#!/usr/bin/env bash
# Connect leaves no focus ring behind (run under with_simulator.sh): in a plug-in host's new
# instance the header's Connect button (1100, 12, E8A33D) is clicked; once the instance holds the
# synthesizer (its first keep-alive ping) the button hides, and the header beside it comes to rest
# without a white ring on the Library button (its left edge at (601, 20) on the header's 262A31).
# Usage: editor_connect_focus.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
"$host" "$bundle" expect-pixel 1100,12=E8A33D sim-mark click 1100,12 sim-log "IN  B0 63 7D" \
  expect-not-pixel 1100,12=E8A33D expect-still 560,0,600,40 300 expect-pixel-now 601,20=262A31 editor connected.png \
  > connect.out 2>&1 || { cat connect.out >&2; fail "failed"; }
echo "editor_connect_focus: no focus ring after Connect"
