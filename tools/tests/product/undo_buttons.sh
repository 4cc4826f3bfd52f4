#!/usr/bin/env bash
# Undo and redo in a plug-in host, which keeps Ctrl+Z and Ctrl+Y for its own history: the
# header's undo and redo buttons take back and put back the instance's edits, end to end.
# - the panel opens on the plug-in's Init (Steiner Cutoff fully open); one drag of the cutoff
#   knob down; the undo button takes the drag back (the cutoff is open again), the redo button
#   puts it back;
# - a second edit (the resonance) and two clicks on undo take back both, in order.
# Usage: undo_buttons.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Past the welcome question, as a user who answered it.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" QUARTONYX_NO_WELCOME=1
# Places at 100 %: Steiner Cutoff (847, 98) and Resonance (905, 98), a drag of 25 px moves each by
# a tenth; the header's undo (480, 20) and redo (508, 20) buttons.
"$host" "$bundle" editor open.png \
  expect-between Steiner_Cutoff=0.9999:1 expect-between Steiner_Resonance=0:0.0001 \
  drag 847,98 0,25 expect-between Steiner_Cutoff=0.89:0.91 editor dragged.png \
  click 480,20 expect-between Steiner_Cutoff=0.9999:1 editor undone.png \
  click 508,20 expect-between Steiner_Cutoff=0.89:0.91 editor redone.png \
  drag 905,98 0,-25 expect-between Steiner_Resonance=0.09:0.11 \
  click 480,20 expect-between Steiner_Resonance=0:0.0001 expect-between Steiner_Cutoff=0.89:0.91 \
  click 480,20 expect-between Steiner_Cutoff=0.9999:1 editor both-undone.png \
  close-editor > host.out 2>&1 || { cat host.out >&2; echo "undo_buttons: the host's checks failed" >&2; exit 1; }
echo "undo_buttons: the header's undo and redo buttons took back and put back each edit in a plug-in host"
