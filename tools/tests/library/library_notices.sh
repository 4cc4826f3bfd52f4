#!/usr/bin/env bash
# Failures out of the user's sight are told in the editor, once, with where the old file is; a
# preset file that does not read is left out of the list and left as it is. The first start
# meets, in the user's library, "Half Written" (the first 300 bytes of Acid Line, in the bank
# Mine) and "Noise" (random bytes) beside the user preset "My Lead1"; a preset database that is
# no database (set aside as db.db3.damaged); a user MIDI configuration that is no XML (kept as
# plugin.prefmidi.xml.unreadable).
# - once the first scan has run, the editor's message popup shows them (screenshot); the
#   plug-in's log records each notice the editor told, once: the database and the MIDI
#   configuration with the full paths of the files kept aside, the two preset files by name;
# - the library's rows of the bank Mine are My Lead1 alone (not the cut file under its first
#   bytes' name "Acid Line", nor "Noise");
# - both damaged preset files keep their bytes;
# - a second host, over the same files, tells nothing about the database or the MIDI
#   configuration again.
# Usage: library_notices.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "My Lead1" Mine 0.5
head -c 300 "$factory/Factory/Factory 3.0/Acid Line" > "$user/Mine/Half Written"
head -c 4000 /dev/urandom > "$user/Mine/Noise"
cp "$user/Mine/Half Written" "$work/half.orig"
cp "$user/Mine/Noise" "$work/noise.orig"
printf 'k%.0s' $(seq 1 8192) > "$presets/db.db3"
midi="$work/data/Korvane/MIDI"
mkdir -p "$midi"
printf '<not xml' > "$midi/plugin.prefmidi.xml"

logging_bundle "$bundle"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
cd "$work"
# Each host writes its log afresh: the first one's is kept as first.log.
listed() { # the names of the library's rows in a bank, as the list shows them
  sqlite3 "$presets/db.db3" "SELECT pi.name FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack
    WHERE p.name = '$1' AND pi.hide_in_browser = 0 ORDER BY pi.name" | tr '\n' ' '
}
# The popup with the notices (screenshot) stays open over the panel.
"$host" "$copy" editor opened.png expect-file-line "$log" "tells the user: The preset database is damaged" \
  expect-file-line "$log" "tells the user: Your MIDI configuration file" \
  expect-file-line "$log" "tells the user: The preset file .Half Written." \
  expect-file-line "$log" "tells the user: The preset file .Noise." editor told.png close-editor > first.out 2>&1 || { cat first.out; fail "the first host failed"; }
mv "$log" first.log
[ "$(told first.log "db.db3.damaged. in .$presets.")" = 1 ] || fail "the damaged database was not told once with its folder"
[ "$(told first.log "$midi/plugin.prefmidi.xml.unreadable")" = 1 ] || fail "the MIDI configuration kept aside was not told once"
[ "$(told first.log "\"Half Written\" cannot be read")" = 1 ] || fail "the cut preset file was not told once"
[ "$(told first.log "\"Noise\" cannot be read")" = 1 ] || fail "the file of random bytes was not told once"
cmp -s "$user/Mine/Half Written" half.orig || fail "the cut preset file was written to"
cmp -s "$user/Mine/Noise" noise.orig || fail "the file of random bytes was written to"
[ -f "$presets/db.db3.damaged" ] || fail "the damaged database was not kept aside"
[ "$(listed Mine)" = "My Lead1 " ] || fail "the bank Mine lists '$(listed Mine)', expected My Lead1 alone"
[ -f "$midi/plugin.prefmidi.xml.unreadable" ] || fail "the unreadable MIDI configuration was not kept aside"

# A second host: the database and the MIDI configuration are sound now, nothing more about them.
# What the editor has to tell is pending once the library is ready: the editor opened then tells it
# as it shows.
"$host" "$copy" expect-file-line "$log" "The preset library is ready" editor second.png close-editor > second.out 2>&1 || { cat second.out; fail "the second host failed"; }
[ "$(told "$log" "db.db3.damaged")" = 0 ] || fail "the damaged database was told again"
[ "$(told "$log" "plugin.prefmidi.xml.unreadable")" = 0 ] || fail "the MIDI configuration was told again"
echo "library_notices: the set-aside database and MIDI configuration and the unreadable preset files were told" \
  "once; the unreadable files are not listed and kept their bytes"
