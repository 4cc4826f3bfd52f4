#!/bin/bash
# The header's undo of a drag made with no synthesizer, end to end on the shipped panel: a fresh
# instance (Steiner Cutoff at its Init, 20 kHz, on both layers), a drag of the Steiner Cutoff knob
# down and the header's undo give the cutoff back; the Morph knob then goes to 100 % (layer B
# alone) and the cutoff still reads 20 kHz, not the dragged value: the undo gave both layers back.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
# The editor checks share the work folder given: this one empties only a folder of its own in it.
e2e_start "$1" "$2" "$3/offline-undo-layers"
# Places at 100 %: the welcome question's "No" (636, 502), its box over (600, 420) until it goes;
# the header's undo (480, 20); Steiner Cutoff (847, 98), a drag of 25 px down lowers it a tenth;
# the Morph knob (45, 660), 300 px up takes it to its end.
"$host" "$bundle" editor open.png click 636,502 expect-pixel 600,420=1B1D22 \
  expect-between Steiner_Cutoff=0.9999:1 \
  drag 847,98 0,25 expect-between Steiner_Cutoff=0.89:0.91 editor dragged.png \
  click 480,20 expect-between Steiner_Cutoff=0.9999:1 editor undone.png \
  drag 45,660 0,-300 expect-between Morph=0.9999:1 expect-between Steiner_Cutoff=0.9999:1 editor morph-b.png close-editor > host.out 2>&1 \
  || { cat host.out >&2; fail "the host's checks failed (layer B kept the undone drag?)"; }
echo "offline_undo_layers: the undo of a drag with no synthesizer gives both layers back"
