#!/usr/bin/env bash
# A new user's first start of the plug-in: the factory library lands in the presets root beside
# the user's own presets and files (none replaced); the database lists both, the user's bank holds
# the user's preset by name, and the population's Status rows say that the pass got through ("0",
# its counter advanced).
# Usage: library_first_start.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host=$1
bundle=$2
work=$3
factory="$(dirname "$0")/../../../resources/library/Quartonyx Connect"
rm -rf "$work"
presets="$work/data/Korvane/Presets"
user="$presets/Quartonyx Connect/User/Pads"
mkdir -p "$user"
cp "$factory/Factory/Factory 3.0/Acid Line" "$user/Acid Line"
echo '<rootnode/>' > "$presets/Quartonyx Connect/presets.featured.xml"

# A copy of the bundle that logs into the work folder when the library is ready, and the browser's
# load reports.
logging_copy "$bundle" "database notice" "preset info"

# Once the library is ready its rows are listed: a step to the next preset (the toolbar's Next, at
# (279, 20) of the editor) loads a listed row before the Library page asked for them. The editor
# of a first start asks "Welcome ..." first (its panel at (492, 470) is 262A31); the user answers
# "No" at (636, 502), which leaves the panel (1B1D22 there).
cd "$work"
unset QUARTONYX_NO_WELCOME
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$host" "$copy" expect-file-line "$log" "The preset library is ready" file-mark "$log" \
  expect-pixel 492,470=262A31 click 636,502 expect-pixel 492,470=1B1D22 editor first.png \
  click 279,20 expect-file-line "$log" "load report [0-9]+ .*: row [0-9]+"

db="$presets/db.db3"
[ -f "$db" ] || fail "no database at $db"
installed=$(find "$presets/Quartonyx Connect/Factory" -type f | wc -l)
expected=$(find "$factory/Factory" -type f | wc -l)
[ "$installed" -eq "$expected" ] || fail "$installed factory presets installed, expected $expected"
[ "$(cat "$presets/Quartonyx Connect/presets.featured.xml")" = '<rootnode/>' ] || fail "the user's featured list was replaced"
[ -f "$user/Acid Line" ] || fail "the user's preset is gone"
rows=$(sqlite3 "$db" "SELECT COUNT(*) FROM Preset_Id")
[ "$rows" -eq $((expected + 1)) ] || fail "$rows presets in the database, expected $((expected + 1))"
pads=$(sqlite3 "$db" "SELECT pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE p.name = 'Pads' AND p.factory = 0")
[ "$pads" = "Acid Line" ] || fail "the bank Pads lists '$pads'"
status=$(sqlite3 "$db" "SELECT name || '=' || value FROM Status ORDER BY name" | tr '\n' ' ')
# The counter only grows (the pass's end is told to the other instances).
[[ "$status" =~ ^DBUpdate=0\ DBUpdateUnfinished=0\ UpdateCounter=[1-9][0-9]*\ $ ]] || fail "Status rows: $status"
echo "library_first_start: $installed factory presets and the user's preset listed, Status $status"
