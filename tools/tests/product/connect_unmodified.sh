#!/bin/bash
# Connect as a user makes it: the shipped panel in the test host, processing audio, beside the
# simulator; a click on Connect, then the start-up exchange (the synthesizer's edit buffer and its
# global settings come in). The preset is not marked modified by it: the saved state holds it
# unmodified, as it did before the click. No edit is made.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/connect-unmodified"
fresh_folder "$work"
# Connect sits at (1128,20) at 100 %; the exchange asks for the edit buffer (the SysEx below) and
# then for each global setting; the check waits for the request, two keep-alive pings after it
# (the rest has gone out) and the message thread.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" start-audio \
  editor before.png sync save before.bin \
  click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-sync sync \
  editor connected.png save connected.bin close-editor
[ "$(python3 "$here/../lib/readback.py" modified before.bin)" = 0 ] || fail "the preset is modified before Connect"
[ "$(python3 "$here/../lib/readback.py" modified connected.bin)" = 0 ] || fail "Connect marked the preset modified"
echo "connect_unmodified: the start-up exchange leaves the preset unmodified"
