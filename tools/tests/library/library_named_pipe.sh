#!/usr/bin/env bash
# A named pipe among the library's tag files (Shared/Tags/fifo.json, made by the reproducer's
# script) at the first start, beside the factory presets and one user preset "Glow Pad":
# - the editor's library page lists every row (15): the start-up pass got through;
# - the host ends: closing the plug-in waits for no reader of the pipe;
# - the pass's Status rows say that it got through ("0", its counter advanced) and the pipe is left
#   as it is.
# Usage: library_named_pipe.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
bash "$(dirname "$0")/../../../jucekorvanelib/tests/data/hostile/make_fifo_tag.sh" "$presets" > /dev/null
pipe="$presets/Shared/Tags/fifo.json"

cd "$work"
# Window pixels as in library_page.sh: the header's Library button at (644, 20); (905, 79) a
# knob's track on the panel and the browser's background on the page; row k's separator line
# (393E44) at y = 397 + 24k over the background (262A31). The rows are listed once the first
# pass's result is taken. A host that waits on the pipe never ends: it gets a bound.
status=0
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" timeout 120 "$host" "$bundle" \
  expect-pixel 905,79=4A505C click 644,20 expect-pixel 905,79=262A31 \
  expect-pixel 500,$((397 + 24 * 14))=393E44 expect-pixel 500,$((397 + 24 * 15))=262A31 editor library.png \
  close-editor > host.out 2>&1 || status=$?
[ "$status" -ne 124 ] || { cat host.out; fail "the host did not end within 120 s"; }
[ "$status" -eq 0 ] || { cat host.out; fail "the host failed"; }
[ -p "$pipe" ] || fail "the named pipe was replaced"
status=$(sqlite3 "$presets/db.db3" "SELECT name || '=' || value FROM Status ORDER BY name" | tr '\n' ' ')
# The counter only grows (the pass's end is told to the other instances).
[[ "$status" =~ ^DBUpdate=0\ DBUpdateUnfinished=0\ UpdateCounter=[1-9][0-9]*\ $ ]] || fail "Status rows: $status"
echo "library_named_pipe: the library lists its 15 rows beside the named pipe, the host ended, Status $status"
