#!/usr/bin/env bash
# Failures out of the user's sight are told in the editor, once, with where the old file is; a
# preset file that does not read is left out of the list and left as it is. The first start
# meets, in the user's library, "Half Written" (the first 300 bytes of Acid Line, in the bank
# Mine) and "Noise" (random bytes) beside the user preset "My Lead1"; a preset database that is
# no database (set aside as db.db3.damaged); a user MIDI configuration that is no XML (kept as
# plugin.prefmidi.xml.unreadable).
# - once the first scan has run, the editor's message popup shows (its title bar); the
#   plug-in's log records each notice the editor told, once: the database and the MIDI
#   configuration with the full paths of the files kept aside, the two preset files by name;
# - the library lists one "Acid Line", the factory's that loads (not the cut file under its first
#   bytes' name), and neither "Half Written" nor "Noise"; "My Lead1" loads;
# - both damaged preset files keep their bytes;
# - a second host, over the same files, tells nothing about the database or the MIDI
#   configuration again.
# Usage: library_notices.sh <test host> <bundle> <work folder>
set -euo pipefail
host=$1
bundle=$2
work=$3
. "$(dirname "$0")/library_seed.sh"
seed "My Lead1" Mine 0.5
head -c 300 "$factory/Factory/Factory 3.0/Acid Line" > "$user/Mine/Half Written"
head -c 4000 /dev/urandom > "$user/Mine/Noise"
cp "$user/Mine/Half Written" "$work/half.orig"
cp "$user/Mine/Noise" "$work/noise.orig"
printf 'k%.0s' $(seq 1 8192) > "$presets/db.db3"
midi="$work/data/Korvane/MIDI"
mkdir -p "$midi"
printf '<not xml' > "$midi/plugin.prefmidi.xml"

fail() { echo "library_notices: $*" >&2; exit 1; }
# A copy of the bundle that logs into the work folder.
copy="$work/Quartonyx Connect.vst3"
cp -R "$bundle" "$copy"
log="$work/plugin.log"
printf 'OutputFile %s\nExtendedFilename 0\n' "$log" > "$copy/Contents/Resources/log.conf"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
cd "$work"
told() { grep -c "The editor tells the user: .*$1" "$log" || true; }
# Window pixels: the header's Library button at (644, 20); on the page the search bar at
# (200, 68); row k of the list has its separator line (393E44) at y = 397 + 24k over the
# browser's background (262A31). The message popup is drawn over the panel's centre, its title
# bar (E8A33D) across (590, 400).
rows() { # the last row that must be there, then the first that must not
  echo "expect-pixel 500,$((397 + 24 * $1))=393E44 expect-pixel 500,$((397 + 24 * $2))=262A31"
}
norows() { echo "expect-pixel 500,397=262A31"; }
# shellcheck disable=SC2046
"$host" "$copy" wait 8000 editor told.png key escape wait 500 \
  click 644,20 wait 500 click 200,68 type "Acid Line" wait 1500 $(rows 0 1) editor acid.png \
  double-click 100,387 wait 2000 process 4 expect Ladder_Cutoff=0.40000001 click 200,68 \
  key ctrl+a type Half wait 1500 $(norows) key ctrl+a type Noise wait 1500 $(norows) \
  key ctrl+a type "My Lead1" wait 1500 $(rows 0 1) double-click 100,387 wait 2000 \
  process 4 expect Ladder_Cutoff=0.5 \
  close-editor > first.out 2>&1 || { cat first.out; fail "the first host failed"; }
[ "$(told "db.db3.damaged. in .$presets.")" = 1 ] || fail "the damaged database was not told once with its folder"
[ "$(told "$midi/plugin.prefmidi.xml.unreadable")" = 1 ] || fail "the MIDI configuration kept aside was not told once"
[ "$(told "\"Half Written\" cannot be read")" = 1 ] || fail "the cut preset file was not told once"
[ "$(told "\"Noise\" cannot be read")" = 1 ] || fail "the file of random bytes was not told once"
cmp -s "$user/Mine/Half Written" half.orig || fail "the cut preset file was written to"
cmp -s "$user/Mine/Noise" noise.orig || fail "the file of random bytes was written to"
[ -f "$presets/db.db3.damaged" ] || fail "the damaged database was not kept aside"
[ -f "$midi/plugin.prefmidi.xml.unreadable" ] || fail "the unreadable MIDI configuration was not kept aside"

# A second host: the database and the MIDI configuration are sound now, nothing more about them.
"$host" "$copy" wait 6000 editor second.png close-editor > second.out 2>&1 || { cat second.out; fail "the second host failed"; }
[ "$(told "db.db3.damaged")" = 1 ] || fail "the damaged database was told again"
[ "$(told "plugin.prefmidi.xml.unreadable")" = 1 ] || fail "the MIDI configuration was told again"
echo "library_notices: the set-aside database and MIDI configuration and the unreadable preset files were told" \
  "once; the unreadable files are not listed and kept their bytes"
