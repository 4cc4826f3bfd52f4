#!/usr/bin/env bash
# Init names no bank, end to end: a new instance's sound (the start-up Init, not from the
# library) shown on the Library page's info panel has its name "Init" and an empty Bank field,
# in every start (the field once read "Factory" before a connection and "User" for the
# synthesizer's Init; init_type.sh checks that one).
# Usage: library_init_bank.sh <test host> <bundle> <work folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
# Window pixels at 100 %: the header's Library button (644, 20); on the Library page the info
# panel's title (870, 65, accent E8A33D), its Name field's text (842, 122, 200 x 18) and its Bank
# field's text (842, 172, 280 x 18).
for run in first second; do
  XDG_DATA_HOME="$work/data" "$host" "$bundle" click 644,20 expect-pixel 870,65=E8A33D editor "$run.png" \
    close-editor > "$run.txt" 2>&1 || { cat "$run.txt" >&2; fail "the $run host's commands failed"; }
  grep -q 'editor: no X display' "$run.txt" && { echo "editor: no X display"; exit 0; }
  counts=$(python3 "$here/../lib/png_area.py" "$run.png" "842,122,200,18 bright 150" "842,172,280,18 bright 150")
  name=$(echo "$counts" | sed -n 1p)
  bank=$(echo "$counts" | sed -n 2p)
  [ "$name" -ge 20 ] || fail "the $run start's info panel shows no name ($name text pixels)"
  [ "$bank" = 0 ] || fail "the $run start's Init is shown in a bank ($bank text pixels in the Bank field)"
done
echo "library_init_bank: Init was shown without a bank in both starts"
