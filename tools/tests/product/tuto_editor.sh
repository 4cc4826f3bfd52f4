#!/bin/bash
# The tutorial editor end to end, in a copy of the product bundle beside the simulator, with
# "tutoeditormode.txt" in the data root: the settings menu's "Open Tuto Editor Window " opens the
# window "Tutorial Editor" in the lower right corner of the display; its menu's "New" and the name
# "Intro" make the tutorial file in the user's data folder (the bundle stays as installed); with "Zones Editor" on, a zone is drawn on the panel, turned off
# it goes into the step; with "Component Selection" on, a click on the panel picks a component;
# "Add Text" and a typed text; "Save" writes that zone, component and text into the file; "Run
# Tuto" plays it over the panel; "Export" copies it into the folder chosen; a name with a slash
# is refused and makes no file. After an update (the bundle copied afresh) the player's list
# still offers Intro and plays it. The outside parser (a stub in the data root): one that fails
# leaves the tutorials as they were and the dialog says why; one that hangs is stopped at its
# time-out.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
dir="$work/tuto-editor"
copy="$dir/$(basename "$bundle")"
rm -rf "$dir"
mkdir -p "$dir/data/Korvane/parse_tuto" "$dir/export"
touch "$dir/data/Korvane/tutoeditormode.txt"
resources="$copy/Contents/Resources"
shipped="$resources/gui_xml/tutorials"
# The author's tutorials: in the user's data folder, never in the installed bundle.
tutorials="$dir/data/Korvane/Tutorials"
# install: the bundle copied afresh (as an update replaces it), with a log of the tutorial messages.
install() {
  rm -rf "$copy"
  . "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
  copy_bundle "$bundle" "$copy"
  cat > "$resources/log.conf" <<CONF
OutputFile $dir/plugin.log
ExtendedFilename 0
gui notice
TutoEditor notice
CONF
}
install
# The parser stand-in: "-id fail" fails, "-id hang" never ends (it notes its process id).
parser="$dir/data/Korvane/parse_tuto/parse_tuto"
cat > "$parser" <<STUB
#!/bin/bash
echo "\$\$" > "$dir/parser.pid"
case "\$2" in
  fail) echo "the document cannot be reached" >&2; exit 3 ;;
  hang) exec sleep 600 ;;
esac
STUB
chmod +x "$parser"
echo '{}' > "$dir/data/Korvane/parse_tuto/token.json"
cd "$dir"

# While zones are drawn the panel is veiled outside them and each zone is outlined in red (its left
# edge at x 100). While Intro runs, the mixer's background (600, 200) is dimmed (262A31 under the veil: 171A1E)
# and the drawn zone (around (130, 320)) is as before.
# The window (840 x 600) lies at (440, 424) of the 1280 x 1024 display, beside the panel's top
# left. Toolbar: "Menu" (28, 15), "Save" (252, 15); the name row's field (130, 15), its "Save"
# (196, 15) and "Cancel" (252, 15). Step editor (from x 280): the first text row's field
# (500, 140), "Add Text" (326, 585), "Component Selection" (700, 585), "Zones Editor" (793, 585).
# The settings menu is answered by the host with "Open Tuto Editor Window ". The editor's menu:
# "New" first, "Parse Google Docs" fourth, "Export" sixth, "Run Tuto" last. The folder chooser of
# "Export" is answered by QNX_FILE_CHOOSER_ANSWER. What shows: the toolbar's background (100, 15
# and 160, 25) is 27272D, the name row's field black (160, 25) while the row shows; the step
# editor's "Add Text" face (285, 575) is 0D800D; a text row's field is black; on the panel a picked component
# is outlined in red (the label at (219, 130): its left edge at x 190).
open_window=(menu-item "Open Tuto Editor Window " click 567,20 window Tutorial_Editor expect-pixel 100,15=27272D)
menu_new=(click 28,15 expect-popup key down key return expect-no-popup expect-pixel 160,25=000000)
menu_run=(click 28,15 expect-popup key up key return expect-no-popup)
menu_parse=(click 28,15 expect-popup key down key down key down key down key return expect-no-popup)
menu_export=(click 28,15 expect-popup key down key down key down key down key down key down key return expect-no-popup)
steps=(expect-pixel 285,575=0D800D)

QUARTONYX_NO_WELCOME=1 QUARTONYX_DATA_ROOT="$dir/data" XDG_CONFIG_HOME="$dir/config" \
  XDG_DATA_HOME="$dir/data" QNX_TUTO_PARSER_TIMEOUT_MS=3000 QNX_FILE_CHOOSER_ANSWER="$dir/export" \
  "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" "${open_window[@]}" \
  editor opened.png "${menu_new[@]}" click 130,15 type Intro click 196,15 "${steps[@]}" editor created.png \
  "${menu_new[@]}" click 130,15 key End type /x click 196,15 \
  expect-file-line plugin.log 'the tutorial name "Intro/x" is refused' editor slash.png \
  click 252,15 expect-pixel 160,25=27272D "${steps[@]}" \
  click 793,585 window editor expect-not-pixel 600,200=262A31 drag 100,300 150,80 expect-pixel 101,340=FF0000 \
  editor zone.png \
  window Tutorial_Editor click 793,585 window editor expect-pixel 600,200=262A31 \
  window Tutorial_Editor click 700,585 window editor click 219,130 expect-pixel 190,128=FF0000 editor picked.png \
  window Tutorial_Editor click 700,585 click 326,585 expect-pixel 500,140=000000 click 500,140 type "Hello tutorial" \
  editor text.png click 252,15 expect-file-line "$tutorials/Intro.xml" 'text="Hello tutorial"' \
  "${menu_export[@]}" expect-file-line "$dir/export/Intro.xml" 'text="Hello tutorial"' \
  "${menu_run[@]}" expect-file-line plugin.log "Tutorials - Intro step 1/1" \
  window editor expect-pixel 600,200=171A1E editor run.png expect-same picked.png run.png 110,310,40,20 \
  close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host failed"; }

grep -q "The tutorial editor window is open" plugin.log || fail "the editor window did not open"
intro="$tutorials/Intro.xml"
[ -f "$intro" ] || fail "New \"Intro\" made no file in the user's tutorials folder"
diff -r "$bundle/Contents/Resources/gui_xml/tutorials" "$shipped" > /dev/null \
  || fail "the editor wrote into the installed bundle: $(diff -rq "$bundle/Contents/Resources/gui_xml/tutorials" "$shipped")"
grep -q 'the tutorial name "Intro/x" is refused' plugin.log || fail "the name with a slash was not refused"
[ ! -e "$tutorials/Intro" ] && [ ! -e "$shipped/Intro" ] || fail "the name with a slash made a file"
grep -q '<zone[^>]* x="100" y="300" w="150" h="80"' "$intro" || { cat "$intro" >&2; fail "the drawn zone is not in the file"; }
grep -q 'components="[^"]' "$intro" || { cat "$intro" >&2; fail "the picked component is not in the file"; }
grep -q 'text="Hello tutorial"' "$intro" || { cat "$intro" >&2; fail "the text is not in the file"; }
grep -q "Tutorials - Intro step 1/1" plugin.log || fail "Run Tuto did not play Intro"
cmp -s "$intro" "$dir/export/Intro.xml" || fail "Export did not copy Intro.xml into the chosen folder"

# An update replaces the bundle: the player still lists Intro beside the shipped tour, and plays it
# (the settings menu's "Tutorial", the list's "Intro" at (429, 212), below the shipped "Panel Tour").
mv plugin.log edit.log
install
QUARTONYX_NO_WELCOME=1 QUARTONYX_DATA_ROOT="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
  "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" \
  menu-item Tutorial click 567,20 expect-pixel 392,300=E8A33D editor list.png click 429,212 \
  expect-file-line plugin.log "Tutorials - Intro step 1/1" expect-pixel 600,200=171A1E editor updated.png \
  close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host failed (after the update)"; }
grep -q "Tutorials - Intro step 1/1" plugin.log || fail "after an update the player did not play the author's Intro"
mv plugin.log updated.log

# The parser: the dialog's field (250, 160) (its text replaced) and its "Parse" button (440, 160); the stub that fails,
# then the one that hangs until its time-out (3 s here).
before=$(cd "$tutorials" && ls -R | md5sum)
parse_with=(window Tutorial_Editor "${menu_parse[@]}" window Parse_Tutorials_from_Google_Docs expect-pixel 440,160=FFFFFF
  click 250,160 key ctrl+a)
QUARTONYX_NO_WELCOME=1 QUARTONYX_DATA_ROOT="$dir/data" XDG_CONFIG_HOME="$dir/config" \
  XDG_DATA_HOME="$dir/data" QNX_TUTO_PARSER_TIMEOUT_MS=3000 \
  "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" "${open_window[@]}" \
  "${parse_with[@]}" type fail click 440,160 \
  expect-file-line plugin.log "Error parsing the tutorial, no file were generated.* \\(exit status 3\\)" \
  editor parse-failed.png \
  click 250,160 key ctrl+a type hang click 440,160 \
  expect-file-line plugin.log "The parser did not finish in time and was stopped" editor parse-stopped.png \
  window editor close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host failed (parser)"; }
[ "$(cd "$tutorials" && ls -R | md5sum)" = "$before" ] || fail "a failed parser run changed the tutorials"
grep -q "Error parsing the tutorial, no file were generated. Check the Tuto ID. (exit status 3)" plugin.log \
  || fail "the failing parser's message is not shown"
grep -q "The parser did not finish in time and was stopped." plugin.log || fail "the hanging parser was not stopped"
pid=$(cat parser.pid)
! kill -0 "$pid" 2> /dev/null || fail "the hanging parser still runs"
echo "tuto_editor: New, a zone, a component and a text saved into the user's Intro.xml and run; the bundle" \
  "untouched; after an update Intro still listed and played; a slash refused;" \
  "a failing parser left the tutorials, a hanging one was stopped"
