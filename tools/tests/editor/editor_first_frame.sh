#!/bin/bash
# The editor's first frame on a loaded machine, as a user meets it: every processor kept busy by
# this script's own load, the shipped panel opened in the test host beside the simulator, the
# first picture the host can take (as soon as the plug-in's window is in the host's) shows the
# painted panel with both FILTER RESPONSE screens drawn, and a click on Connect made at once
# reaches the synthesizer (its edit buffer is read). The open editor adds a handful of threads,
# whatever the number of processors (the host and the plug-in without it run about 14). Mesa's
# software renderer starts threads per processor unless the host's environment says otherwise
# (LP_NUM_THREADS, the host's to set: the plug-in leaves it alone); the host here asks for four,
# as a host on a machine without a graphics processor would. Three rounds, each a new host.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/editor-first-frame"
fresh_folder "$work"

# The load: one busy loop per processor this test may use, ended with the test.
load=()
stop_load() {
  for p in "${load[@]}"; do kill "$p" 2> /dev/null || true; done
  for p in "${load[@]}"; do wait "$p" 2> /dev/null || true; done
}
trap stop_load EXIT
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  load+=($!)
done

# The panel's colour between two sections, and the accent colour of each screen's curve (the
# Steiner's and the ladder's, their cutoff near the top right).
count() { python3 "$here/../lib/png_area.py" "$1" "$2"; }
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
for round in 1 2 3; do
  "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
    editor-now "first-$round.png" click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" expect-threads 30 close-editor \
    > "host-$round.log" 2>&1 || { cat "host-$round.log" >&2; fail "round $round: the click on Connect at once did not reach the synthesizer, or the editor runs too many threads"; }
  black=$(count "first-$round.png" "0,0,1184,920 near 000000 2")
  [ "$black" -lt 100000 ] || fail "round $round: the first picture is black ($black black pixels)"
  [ "$(count "first-$round.png" "492,420,1,1 near 1B1D22 8")" = 1 ] || fail "round $round: the first picture does not show the panel"
  [ "$(count "first-$round.png" "990,280,175,40 near E8A33D 40")" -gt 20 ] || fail "round $round: the Steiner screen is empty in the first picture"
  [ "$(count "first-$round.png" "990,355,175,45 near E8A33D 40")" -gt 20 ] || fail "round $round: the ladder screen is empty in the first picture"
done
echo "editor_first_frame: under load, three first pictures show the whole panel and Connect clicked at once reached the synthesizer"
