#!/bin/bash
# An edited sound stays marked modified when the editor is closed and opened again, end to end in
# the test host beside the simulator: after Connect the synthesizer loads its program A6
# ("Slot Six") and reports it; the plug-in loads it, unmodified. A drag of VCO 1 Pulse Width marks
# it modified ("Slot Six*" in the header). The editor closed and opened again reads nothing from
# the synthesizer (the report it announces again is no new one), the header shows the same mark,
# and the saved state holds the preset as modified. A new host restoring that session shows the
# mark too, and its state holds the preset as modified still.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
work="$work/editor-reopen-modified"
fresh_folder "$work"
# Places at 100 %: Connect (1128, 20); the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes; VCO 1 Pulse Width's knob (219, 98); the header's preset name within
# (296, 7, 168, 26). The edit buffer's read is the request 0x19 of bank 127, program 127.
fetch="IN  F0 00 20 6B 07 01 .. 03 19 7F 7F"
name=296,7,168,26
export QNX_REOPEN_WORK="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- bash -c '
  host=$0 bundle=$1 fetch=$2 name=$3
  "$host" "$bundle" start-audio sim "store 0 5 Slot Six" editor first.png \
    click 636,502 expect-pixel 600,420=1B1D22 \
    sim-mark click 1128,20 sim-log "$fetch" sim-mark sim-log "IN  B0 63 7D" \
    mark-screen sim-mark sim "load 0 5" sim-log "$fetch" expect-changed "$name" sim-sync sync editor loaded.png \
    save loaded.bin mark-screen drag 219,98 0,-25 expect-changed "$name" sync editor edited.png \
    close-editor sim-mark editor reopened.png sim-silent "$fetch" sync editor reopened-later.png \
    expect-same edited.png reopened-later.png "$name" save reopened.bin close-editor > first-host.out 2>&1 || exit 1
  "$host" "$bundle" restore reopened.bin start-audio sim-mark sim-log "IN  B0 63 7D" editor restored.png sim-sync sync \
    editor restored-later.png expect-same edited.png restored-later.png "$name" save restored.bin close-editor \
    > second-host.out 2>&1 || exit 2' "$host" "$bundle" "$fetch" "$name" > host.out 2>&1 || {
  status=$?
  cat host.out >&2
  [ "$status" -eq 1 ] && { cat first-host.out >&2; fail "the first host's checks failed (the edit buffer read again, or the mark gone?)"; }
  cat second-host.out >&2
  fail "the restored session's checks failed"
}
grep -q 'editor: no X display' first-host.out && { echo "editor: no X display"; exit 0; }
[ "$(python3 "$here/../lib/readback.py" modified loaded.bin)" = 0 ] || fail "the synthesizer's program loaded as modified"
[ "$(python3 "$here/../lib/readback.py" modified reopened.bin)" = 1 ] || fail "the editor's reopening dropped the modified mark"
[ "$(python3 "$here/../lib/readback.py" modified restored.bin)" = 1 ] || fail "the restored session is not modified"
echo "editor_reopen_modified: the edited sound stayed modified through the editor's reopening and a session restore"
