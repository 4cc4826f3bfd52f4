#!/usr/bin/env bash
# The project panel's "List" names each row as the grid names its slot (run under
# with_simulator.sh): in a new project's list, the number cell of the first row (A1) and that of
# the first row of the grid's second row (B1, eight rows and one group gap below, both on the even
# row colour) differ; a list that numbered both rows "1" would show the same pixels there.
# Usage: librarian_list_rows.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# The list's rows from (604, 116), 22 high, a gap of 6 after every eight: the number cell of slot 0
# at (604, 118), 28 x 18, that of slot 8 182 pixels below it.
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" "${librarian_open[@]}" \
  "${new_project[@]}" click 936,62 pointer-move 300,880 \
  expect-pixel 1050,127=323841 expect-pixel 1050,309=323841 editor list.png \
  expect-different list.png list.png 604,118,28,18,0,182 \
  close-editor
echo "librarian_list_rows: the list's rows carry the grid's row letters"
