#!/bin/bash
# The ribbon strip of the product's performance section, end to end: the shipped bundle in the
# test host beside the simulator. A drag to the right of the point of touch moves "Ribbon_AUTO"
# (the host's "Ribbon") above its centre inside one host gesture, the release returns it to the
# centre for the host too (within that gesture), the marker shows at the touch after the release
# and goes a second later.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
fresh_folder "$work/ribbon"
# Places in the shipped layout at 100 %: Connect in the header; the ribbon spans (422,536) to
# (480,558), its track drawn in 4A505C. A press at x 451 is the point of touch (29 px in); a
# drag of 20 px gives (49 + 57 − 29) / 114 = 0.675. The marker (22 px, white in its columns 10
# and 11) stands at 17 px in while the strip returns, its white at x 449.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$bundle" \
  editor ribbon-open.png click 1128,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" process 10 \
  expect-pixel 449,547=4A505C count-edits \
  drag 451,547 20,0 expect-pixel 449,547=FFFFFF editor ribbon-released.png \
  process 10 process 10 \
  expect-peak-edit Ribbon=0.6:0.75 expect-between Ribbon=0.499:0.501 sync expect-edits 1 - 1 \
  expect-pixel 449,547=4A505C editor ribbon-rest.png close-editor
