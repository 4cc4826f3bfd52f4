#!/usr/bin/env bash
# Notices about preset files beside the panel, once per file, and presets of a newer version, end
# to end. The user's bank Mine holds "My Lead1" (a preset of this version), "Half Written" (the
# first 300 bytes of a preset), "Later Form" (a preset record of a newer archive form) and "Later
# Pad" (a preset saved by a newer version of the instrument, which this one lists).
# - The first host: once the first scan has run, the notice beside the panel tells that Half
#   Written cannot be read and that Later Form comes from a newer version (update the plug-in),
#   not that it is damaged; the panel stays usable meanwhile (a knob dragged). A double click on
#   Later Pad's row loads nothing and the notice tells, once, that it comes from a newer version;
#   both files of a newer version are left as they were written (byte for byte).
# - A second host over the same files tells nothing of them, also when Later Pad is double-clicked
#   again (a load of My Lead1 after it shows the loads went through).
# Usage: library_notices_once.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "My Lead1" Mine 0.5
seed "Later Pad" Mine 0.25
sed -i "s|1797552000 0 |1797552000 3 9.0|" "$user/Mine/Later Pad"
head -c 300 "$factory/Factory/Factory 3.0/Acid Line" > "$user/Mine/Half Written"
sed -e "s|^22 serialization::archive 10 0 7 |22 serialization::archive 10 0 10 |" -e "s|9 Acid Line 11 Factory 3.0|10 Later Form 4 Mine|" \
  "$factory/Factory/Factory 3.0/Acid Line" > "$user/Mine/Later Form"
grep -aq "1797552000 3 9.0" "$user/Mine/Later Pad" || { echo "library_notices_once: no version in Later Pad" >&2; exit 1; }
# The files of a newer version as they were written: neither the scan nor a load rewrites them.
for name in "Later Pad" "Later Form"; do
  cp "$user/Mine/$name" "$work/$name.before"
done

logging_bundle "$bundle"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
cd "$work"
# Window pixels: the notice's top edge (E8A33D) at (1000, 48), over the panel's Steiner filter;
# VCO 1 Pulse Width's knob (219, 98). The header's Library button (644, 20); the page shows its
# background (262A31) at (560, 230), where the panel has none; its search bar at (200, 68), the
# first row at (100, 387) with its separator (393E44) at (500, 397) and none under the second
# (262A31 at (500, 421)).
find_row() { # search text
  steps=(click 200,68 key ctrl+a type "$1" expect-pixel 500,397=393E44 expect-pixel 500,421=262A31)
}
find_row "Later"
later=("${steps[@]}")
find_row "My Lead1"
lead=("${steps[@]}")
# The first host waits, after its double click, for the notice that the log records (a watcher
# makes the file "later-told" once it does, at most 60 s later).
( for _ in $(seq 600); do
    [ "$(told "$log" '"Later Pad" comes from a newer version')" = 0 ] || { touch later-told; exit 0; }
    sleep 0.1
  done ) &
watcher=$!
"$host" "$copy" expect-pixel 1000,48=E8A33D editor told.png \
  expect-between VCO_1_Pulse_Width=0:0.54 drag 219,98 0,-30 expect-between VCO_1_Pulse_Width=0.55:1 \
  click 644,20 expect-pixel 560,230=262A31 "${later[@]}" double-click 100,387 play-until later-told \
  editor told-later.png close-editor > first.out 2>&1 || { cat first.out >&2; fail "the first host failed"; }
wait "$watcher" || true
mv "$log" first.log
[ "$(told first.log '"Half Written" cannot be read')" = 1 ] || fail "the cut preset file was not told once"
[ "$(told first.log '"Later Form" comes from a newer version of the plug-in, which this version cannot open. Update the plug-in to load it.')" = 1 ] \
  || fail "the preset of a newer form was not told once as from a newer version"
[ "$(told first.log '"Later Form" .*damaged')" = 0 ] || fail "the preset of a newer form was called damaged"
[ "$(told first.log '"Later Pad" comes from a newer version of the plug-in, which this version cannot open. Update the plug-in to load it.')" = 1 ] \
  || fail "the load of the preset of a newer version was not told once"
for name in "Later Pad" "Later Form"; do
  cmp -s "$work/$name.before" "$user/Mine/$name" || fail "$name, of a newer version, was rewritten"
done

"$host" "$copy" click 644,20 expect-pixel 560,230=262A31 "${later[@]}" double-click 100,387 \
  "${lead[@]}" double-click 100,387 expect-between Ladder_Cutoff=0.4999:0.5001 editor second.png \
  close-editor > second.out 2>&1 || { cat second.out >&2; fail "the second host failed"; }
for name in "Half Written" "Later Form" "Later Pad"; do
  [ "$(told "$log" "\"$name\"")" = 0 ] || fail "the second host told of $name again"
done
cmp -s "$work/Later Pad.before" "$user/Mine/Later Pad" || fail "Later Pad was rewritten by the second host"
echo "library_notices_once: the files were told of beside the panel, once, the newer ones as from a newer version"
