#!/bin/bash
# The header's next-preset arrow goes on from the preset that Connect read from the synthesizer:
# a first host loads "Radio Static" from the library page while connected, which puts it in the
# synthesizer's edit buffer. A second host (a session of its own) connects: it reads the edit
# buffer, the header shows Radio Static, and the arrow loads the library's row after it, "Round
# Sub", not the first row ("Acid Line").
# Arguments: test host, product bundle, work folder (run by with_simulator.sh).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
logging_copy "$bundle" "preset info"
trap keep_simulator_log EXIT
# Places at 100 %: Connect (1128, 20); the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes; the header's Library button (643, 20) and next arrow (275, 20). The
# library page's rows by name, row k centred at y = 387 + 24k, 4A505C when current: Radio Static
# is row 8.
welcome=(click 636,502 expect-pixel 600,420=1B1D22)
export XDG_DATA_HOME="$work/first/data" XDG_CONFIG_HOME="$work/first/config"
"$host" "$copy" editor first.png "${welcome[@]}" click 1128,20 "${synth_ready[@]}" \
  click 643,20 sim-mark double-click 100,579 expect-pixel 700,579=4A505C \
  sim-log "memory: preset written to bank 127 program 127" close-editor > first.out 2>&1 \
  || { cat first.out >&2; fail "the first host did not put Radio Static on the synthesizer"; }
export XDG_DATA_HOME="$work/second/data" XDG_CONFIG_HOME="$work/second/config"
# The start-up read loads the edit buffer; once its load is reported the arrow is clicked, and
# the toolbar's selection is logged before the load it asks for.
"$host" "$copy" editor second.png "${welcome[@]}" file-mark "$log" click 1128,20 \
  expect-file-line "$log" 'load report .*Radio Static' file-mark "$log" click 275,20 \
  expect-file-line "$log" 'PreviousNextReloadTimer Selected : ' editor next.png close-editor > second.out 2>&1 \
  || { cat second.out >&2; tail -n 40 "$log" >&2; fail "the second host's connect and step did not run"; }
selected=$(grep -o 'PreviousNextReloadTimer Selected : .*' "$log" | tail -n 1)
echo "after Connect read Radio Static, the arrow chose: ${selected#*: }"
[[ "$selected" == *",Round Sub" ]] || { grep 'load report' "$log" | tail -n 3 >&2; fail "the arrow did not step from Radio Static to Round Sub"; }
echo "connect_next_preset: the arrow goes from the preset read at Connect to the row after it"
