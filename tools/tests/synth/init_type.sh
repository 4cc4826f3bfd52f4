#!/usr/bin/env bash
# The synthesizer's Init has no type, end to end (run under with_simulator.sh): once connected the
# standalone host's instance receives the synthesizer's current sound, an init preset whose
# category byte is 0 as all its unused bytes; the Library's info panel then shows its name "Init"
# and an empty "Type / Subtype" field, not "Bass", and an empty Bank field, not "User".
# Usage: init_type.sh <test host> <bundle> <work folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels at 100 %: the welcome question's box (600, 420) while it shows and its "No"
# (636, 502); the header's Library button (644, 20); on the Library page the info panel's title
# (870, 65, accent E8A33D), its Name field's text (842, 122, 200 x 18), its Bank field's text
# (842, 172, 280 x 18) and its Type / Subtype
# field's text (842, 222, 280 x 18, left of the field's arrow). The current sound's fetch ends with
# the keep-alive's first ping (the first "B0 63 7D" the synthesizer receives).
XDG_DATA_HOME="$work/data" "$host" "$bundle" editor open.png \
  sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" \
  click-if-pixel 600,420=262A31/1B1D22 636,502 \
  click 644,20 expect-pixel 870,65=E8A33D editor library.png close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
counts=$(python3 "$here/../lib/png_area.py" library.png "842,122,200,18 bright 150" "842,222,280,18 bright 150" \
  "842,172,280,18 bright 150")
name=$(echo "$counts" | sed -n 1p)
type=$(echo "$counts" | sed -n 2p)
bank=$(echo "$counts" | sed -n 3p)
[ "$name" -ge 20 ] || fail "the info panel shows no name ($name text pixels)"
[ "$bank" = 0 ] || fail "the synthesizer's Init is shown in a bank ($bank text pixels in the Bank field)"
[ "$type" = 0 ] || fail "the synthesizer's Init is shown with a type ($type text pixels in the Type / Subtype field)"
echo "init_type: the synthesizer's Init is shown without a type and without a bank"
