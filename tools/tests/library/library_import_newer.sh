#!/usr/bin/env bash
# "Import..." of a preset that a newer version of the plug-in wrote, end to end: "Future Lead"
# (a copy of a factory preset for a newer version of the instrument, which this version cannot
# load) and "Future Pad" (its records in a newer form, which this version cannot read) are each
# refused and said so: the message popup shows, the log tells the reason, and neither a bank nor
# a file nor a database row of them is made; the library's own presets are left as they were.
# Usage: library_import_newer.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" Pads 0.125
mkdir -p "$work/elsewhere"
sed -e "s|9 Acid Line 11 Factory 3.0|11 Future Lead 6 Future|" -e "s|1797552000 0 |1797552000 4 99.0 |" \
  "$factory/Factory/Factory 3.0/Acid Line" > "$work/elsewhere/Future Lead"
sed -e "s|^22 serialization::archive 10 0 7 0 7 9 Acid Line 11 Factory 3.0|22 serialization::archive 10 0 12 0 12 10 Future Pad 6 Future|" \
  "$factory/Factory/Factory 3.0/Acid Line" > "$work/elsewhere/Future Pad"
grep -q "99.0" "$work/elsewhere/Future Lead" || fail "the newer instrument version was not written"
grep -q "10 0 12 0 12 10 Future Pad" "$work/elsewhere/Future Pad" || fail "the newer form was not written"
cd "$work"
logging_copy "$bundle" "preset error"
# The settings menu at (567, 20), answered by the host with its entry "Import...", whose file
# chooser the environment answers with the file; one host for each file. The import's message
# popup shows its left border (E8A33D) at (392, 460).
for name in "Future Lead" "Future Pad"; do
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$work/elsewhere/$name" \
    "$host" "$copy" menu-item "Import..." click 567,20 \
    expect-file-line "$log" "importing $work/elsewhere/$name : It is a preset of a newer version of the plug-in" \
    expect-pixel 392,460=E8A33D editor "refused $name.png" close-editor > "run $name.txt" 2>&1 \
    || { cat "run $name.txt" >&2; fail "the host's commands failed for $name (imported, or not said why?)"; }
done
[ ! -e "$user/Future" ] || fail "the refused presets made the bank Future: $(ls "$user/Future")"
[ "$(ls "$user")" = Pads ] || fail "the user's library holds more than Pads: $(ls "$user")"
rows=$(sqlite3 "$presets/db.db3" "SELECT COUNT(*) FROM Preset_Id WHERE name LIKE 'Future%'")
[ "$rows" = 0 ] || fail "$rows database rows of the refused presets"
echo "library_import_newer: presets of a newer version were refused and said so; nothing of them joined the library"
