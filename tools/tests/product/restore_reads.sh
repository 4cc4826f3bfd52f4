#!/bin/bash
# A host that restores a session (the component's state, then the controller's) reads the restored
# values at once, end to end in the test host (no synthesizer): VCO 1 Square at 12 % and Pulse
# Width at 19 % saved, a new host restores them and reads them before its message loop turns
# again (no sync between), in the list it shows and by their values.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/restore-reads"
"$host" "$bundle" set VCO_1_Square=0.12 set VCO_1_Pulse_Width=0.19 process 2 \
  expect-between VCO_1_Square=0.119:0.121 save session.bin > saved.out 2>&1 \
  || { cat saved.out >&2; fail "the session was not saved"; }
"$host" "$bundle" restore session.bin expect VCO_1_Square=0.12 expect VCO_1_Pulse_Width=0.19 \
  list > restored.out 2>&1 \
  || { cat restored.out >&2; fail "right after the restore the host reads other values"; }
grep -qP '^\d+\tVCO 1 Square\t0\.12\t' restored.out || { grep 'VCO 1' restored.out >&2; fail "the host's list shows another VCO 1 Square"; }
grep -qP '^\d+\tVCO 1 Pulse Width\t0\.19\t' restored.out || { grep 'VCO 1' restored.out >&2; fail "the host's list shows another VCO 1 Pulse Width"; }
echo "restore_reads: right after the restore the host reads VCO 1 Square 12 % and Pulse Width 19 %"
