#!/usr/bin/env bash
# A home whose data folder is read only (a file system mounted read only, in a mount namespace of
# the check's own): the plug-in says at start, beside the panel, that the preset library could not
# be opened, with the system's reason and the folder; "Save Preset As..." says the same in its
# message. Nothing is written. The same with a presets folder that is there already, on a read-only
# and on a full file system; a first start on a full file system is made good by the next start
# once space is freed.
# Usage: library_unavailable.sh <test host> <bundle> <work folder>
set -euo pipefail
self=$(realpath "$0")
. "$(dirname "$self")/../lib/e2e_start.sh"
host=$1
bundle=$2
work=$3
fail() { echo "library_unavailable: $*" >&2; exit 1; }
if [ "${QNX_UNAVAILABLE_INSIDE:-}" != 1 ]; then
  # Mount namespaces (root, or user namespaces) give the read-only file system; without them the
  # check cannot be made.
  if ! unshare -m true 2> /dev/null; then
    echo "library_unavailable: no mount namespace here: skipped"
    exit 77
  fi
  exec unshare -m env QNX_UNAVAILABLE_INSIDE=1 bash "$self" "$@"
fi
rm -rf "$work"
mkdir -p "$work/data"
cd "$work"
mount -t tmpfs -o size=1m,ro tmpfs "$work/data"
# A copy of the bundle that logs into the work folder.
logging_copy "$bundle"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
folder="$work/data/Korvane/Presets"
said="The preset library could not be opened, so presets cannot be saved now. Reason: Read-only file system. Folder: \"$folder\"."
# Window pixels: the notice beside the panel has its top edge (E8A33D) at (1000, 48); the panel's
# VCO 1 Pulse Width knob (219, 98) stays usable meanwhile. The settings button (567, 20) and its
# "Save Preset As..." (chosen by its text: the menu takes no click in its first quarter second); the
# message popup, centred whatever its text's height, then has its left edge (E8A33D) at (392, 460).
"$host" "$copy" expect-pixel 1000,48=E8A33D editor told.png \
  expect-between VCO_1_Pulse_Width=0:0.54 drag 219,98 0,-30 expect-between VCO_1_Pulse_Width=0.55:1 \
  menu-item "Save Preset As..." click 567,20 expect-pixel 392,460=E8A33D editor save.png \
  close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
grep -qF "The editor tells the user: $said" "$log" || fail "the start did not tell '$said': $(grep 'tells the user' "$log")"
grep -qF "the preset cannot be saved: $said" "$log" || fail "Save Preset As... did not say '$said'"
[ -z "$(ls -A "$work/data")" ] || fail "something was written: $(ls -A "$work/data")"

# A home whose presets folder is there already: read only, then full. The start names the system's
# reason for that folder, not the database's code ("unable to open database file", "disk I/O
# error").
told_at_start() { # data folder, reason
  local folder="$1/Korvane/Presets"
  local told="The preset library could not be opened, so presets cannot be saved now. Reason: $2. Folder: \"$folder\"."
  XDG_DATA_HOME="$1" "$host" "$copy" expect-pixel 1000,48=E8A33D editor "told-$(basename "$1").png" close-editor \
    > "host-$(basename "$1").out" 2>&1 || { cat "host-$(basename "$1").out" >&2; fail "the host in $1 failed"; }
  grep -qF "The editor tells the user: $told" "$log" || fail "the start did not tell '$told': $(grep 'tells the user' "$log")"
}
mkdir -p "$work/readonly" "$work/full"
mount -t tmpfs -o size=1m tmpfs "$work/readonly"
mkdir -p "$work/readonly/Korvane/Presets"
mount -o remount,ro "$work/readonly"
told_at_start "$work/readonly" "Read-only file system"
mount -t tmpfs -o size=256k tmpfs "$work/full"
mkdir -p "$work/full/Korvane/Presets"
dd if=/dev/zero of="$work/full/filler" bs=4k 2> /dev/null || true
told_at_start "$work/full" "No space left on device"

# A new user's first start on a full file system leaves nothing a later start takes for a library
# made (no database, empty or whole); once space is freed the next start installs the factory
# library and the Library page lists its 14 presets (row k's separator line, 393E44, at
# y = 397 + 24k over the browser's background, 262A31; the header's Library button at (644, 20)).
mkdir -p "$work/new"
mount -t tmpfs -o size=2m tmpfs "$work/new"
dd if=/dev/zero of="$work/new/filler" bs=4k 2> /dev/null || true
told_at_start "$work/new" "No space left on device"
[ ! -e "$work/new/Korvane/Presets/db.db3" ] || fail "the full first start left a database: $(ls -l "$work/new/Korvane/Presets")"
rm "$work/new/filler"
XDG_DATA_HOME="$work/new" "$host" "$copy" click 644,20 expect-pixel 500,709=393E44 expect-pixel 500,733=262A31 \
  editor freed.png close-editor > host-freed.out 2>&1 || { cat host-freed.out >&2; fail "after space was freed the Library did not list the 14 factory presets"; }
rows=$(sqlite3 "$work/new/Korvane/Presets/db.db3" "SELECT COUNT(*) FROM Preset_Id")
[ "$rows" -eq 14 ] || fail "$rows presets in the library after space was freed, expected 14"
echo "library_unavailable: the start and Save Preset As... named the reason and the folder"
echo "library_unavailable: a read-only and a full home with their presets folder: the system's reason"
echo "library_unavailable: a first start on a full disk left no database; freed, the next listed the factory presets"
