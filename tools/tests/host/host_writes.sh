#!/bin/bash
# What a host writes changes what it means and nothing else, end to end in the test host (no
# synthesizer). A fresh instance is the reference: its parameters as the host shows them and its
# saved values.
# - A JUCE-based host's first block hands every parameter the value it holds, the 2,080 hidden
#   MIDI controller helpers at 0 among them (hand-over-all): no controller moved, so the host
#   shows what it showed, the saved values are the fresh ones (Master Cutoff at 0, LFO 1 Rate at
#   1.00 Hz, not -100 and 0.018 Hz), and a new host restoring that state shows them too.
# - A write of a read-only parameter ("Next Preset" to 1) changes nothing and sets nothing off: the
#   host reads "Next Preset" at 0 again and the saved values stay the fresh ones (no next preset).
# The plug-in takes the host's writes in order on its own message thread; the host sees "Next
# Preset" back at 0 once the plug-in has taken its write, and with it every write before.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/host-writes"
run() { # name, commands...: the host's run; its parameter list (index, name, value, text) in name.list
  local name=$1
  shift
  "$host" "$bundle" "$@" list > "$name.out" 2>&1 || { cat "$name.out" >&2; fail "$name: the host's commands failed"; }
  grep -P '^\d+\t' "$name.out" > "$name.list"
}
same() { # what, reference, file
  diff "$2" "$3" > "$3.diff" || { head -20 "$3.diff" >&2; fail "$1"; }
}
run fresh save fresh.bin
python3 "$here/../lib/readback.py" values fresh.bin > fresh.values
grep -P '\tMaster Cutoff\t' fresh.list
grep -P '\tLFO 1 Rate\t' fresh.list
taken=(set Next_Preset=1 expect-between Next_Preset=0:0.0001)
run handed hand-over-all "${taken[@]}" process 4 save handed.bin
python3 "$here/../lib/readback.py" values handed.bin > handed.values
same "after the first block's hand-over the host shows other values" fresh.list handed.list
same "after the first block's hand-over the state holds other values" fresh.values handed.values
run restored load handed.bin "${taken[@]}"
same "the state saved after the hand-over restores other values" fresh.list restored.list
run read-only "${taken[@]}" process 4 "${taken[@]}" save read-only.bin
python3 "$here/../lib/readback.py" values read-only.bin > read-only.values
same "the write of Next Preset changed what the host shows" fresh.list read-only.list
same "the write of Next Preset changed the sound" fresh.values read-only.values
echo "host_writes: a first block's hand-over and a write of Next Preset change nothing"
