#!/bin/bash
# A preset file (.vstpreset) that the host loads is what the host then shows, end to end in the
# test host: Master Cutoff at 0.8 saved into the file by the host's preset menu, the knob moved
# to 0.3, the file loaded again: the host reads 0.8. A new host that loads the file reads 0.8 too.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/preset-file"
"$host" "$bundle" set Master_Cutoff=0.8 sync save-preset cutoff.vstpreset \
  set Master_Cutoff=0.3 sync expect Master_Cutoff=0.3 load-preset cutoff.vstpreset \
  expect-between Master_Cutoff=0.7999:0.8001 > same.out 2>&1 \
  || { cat same.out >&2; fail "the host shows another value than the preset file's"; }
"$host" "$bundle" load-preset cutoff.vstpreset expect-between Master_Cutoff=0.7999:0.8001 > new.out 2>&1 \
  || { cat new.out >&2; fail "a new host shows another value than the preset file's"; }
echo "preset_file: the host shows the values of the preset file it loaded"
