#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout shows the embedded sample browser
# (a bank list, a sample list and an external-folder list over a samples root of its own; two
# sample slots, a cue and a current-slot parameter of its own; the samples manager of its actions
# file gives the root) and drives it as a user does: a click on a factory sample puts its absolute
# path into the slot (the saved state brings it back, and the label fed by "FileNameChanged" shows
# its name); the "next" button steps past an empty bank; importing a folder twice gives two user
# banks; a file goes into the shown user bank and is loaded; a user sample's remove button and Ok
# delete the file and the list is read again, while factory and external rows offer no remove
# button; an external folder becomes one entry of the bank description file and a row, beside a
# folder the file listed already under a path with a character reference of code 0. The folder
# and file choosers are answered through the editor's chooser seam.
# A second layout shows the popup browser ("samplebrowser") over the same root: both bank lists
# filled, a pick stored in the slot (and restored with the state), next and previous across banks,
# an imported file loaded and an imported folder shown as a user bank, and the rows' look checked by
# pixel (border, rounded corners, hover colour, the factory logo, the text indent, the lines that
# frame the selected sample).
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host="$1"
bundle="$2"
work="$3"
dir="$work/sample-browser"
copy="$dir/$(basename "$bundle")"
rm -rf "$dir"
mkdir -p "$dir"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
resources="$copy/Contents/Resources"
product="$(basename "$bundle" .vst3)"
layout="$resources/${product}_gui.xml"
params="$resources/${product}.xml"
actions="$resources/${product}_actions.xml"
# The gallery's own parameters: two slots (saved with the state), the cue and the current slot.
sed -i 's|^\(\s*\)<param name="MatrixAssign" |\1<param name="GallerySample1" display_name="Gallery Sample 1" datasize="256" datainittype="byte" datainitval="0" transmittedtoprocessor="0" savedinstate="1" savedinpreset="0" notsetmodified="1" midiassignable="0"/>\n\1<param name="GallerySample2" display_name="Gallery Sample 2" datasize="256" datainittype="byte" datainitval="0" transmittedtoprocessor="0" savedinstate="1" savedinpreset="0" notsetmodified="1" midiassignable="0"/>\n\1<param name="GalleryCue" display_name="Gallery Cue" datasize="256" datainittype="byte" datainitval="0" transmittedtoprocessor="0" savedinstate="0" savedinpreset="0" notsetmodified="1" midiassignable="0"/>\n\1<param name="GallerySlot" display_name="Gallery Slot" transmittedtoprocessor="0" savedinstate="0" savedinpreset="0" notsetmodified="1" midiassignable="0"><item_list name="OffOn"/></param>\n&|' "$params"
grep -q 'name="GallerySlot"' "$params" || { echo "editor_sample_browser: no gallery parameters" >&2; exit 1; }
# The samples manager gives the samples root: <data root>/Korvane/Samples.
sed -i 's|^<rootnode>$|<rootnode>\n  <samplesmanager/>|' "$actions"
grep -q '<samplesmanager/>' "$actions" || { echo "editor_sample_browser: no samples manager" >&2; exit 1; }
root="$dir/data/Korvane/Samples"
mkdir -p "$root/Factory/A" "$root/Factory/B" "$root/Factory/C" "$root/User" "$dir/src/Drums" "$dir/ext"
for f in "$root/Factory/A/a1.wav" "$root/Factory/A/a2.wav" "$root/Factory/C/c1.wav" "$dir/src/Drums/kick.wav" \
         "$dir/src/Drums/snare.wav" "$dir/src/Drums/notes.txt" "$dir/src/one.wav" "$dir/ext/e1.wav"; do
  echo x > "$f"
done
# Both galleries' file chooser and message popup.
chooser_and_popup='    <file_navigator title="Nav" x="0" y="0" w="1" h="1" wildcard="*.wav"/>
    <message-popup title="MessagePopup" x="40" y="60" w="320" h="140" bg-color="#404040" hide="1">
      <smartcomponent title="MessagePopup Title" x="10" y="8" w="300" h="22" text-color="#FFFFFF"/>
      <smartcomponent title="MessagePopup Message" x="10" y="40" w="300" h="40" text-color="#FFFFFF"/>
      <button title="MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1" bg-color="#606060"/>
      <button title="MessagePopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1" bg-color="#606060"/>
    </message-popup>'
cat > "$layout" <<XML
<rootnode>
  <components x="0" y="0" w="600" h="400" bg-color="#101010">
    <newsamplebrowser title="SB" x="0" y="0" w="600" h="350" bg-color="#000000" default-bank="A" default-sample=""
                      default-user-bank="Mine">
      <multiple_params title="sample-path1" param="GallerySample1"/>
      <multiple_params title="sample-path2" param="GallerySample2"/>
      <multiple_params title="cue-sample-path" param="GalleryCue"/>
      <multiple_params title="current-sample" param="GallerySlot"/>
      <newsamplebanklist title="SB_FactoryBankList" x="0" y="0" w="150" h="300" bg-color="#202020" text-color="#C0C0C0"
                         bg-color-selected="#00A000" item-height="24" item-padding-x="0" item-padding-y="2"/>
      <newsamplelist title="SB_SampleList" x="150" y="0" w="250" h="300" bg-color="#000030" text-color="#C0C0C0"
                     bg-color-selected="#A00000" item-height="24" item-padding-x="0" item-padding-y="2" wildcard="*.wav"/>
      <newsamplebanklist title="SB_UserBankList" x="400" y="0" w="200" h="300" bg-color="#302000" text-color="#C0C0C0"
                         bg-color-selected="#0000A0" item-height="24" item-padding-x="0" item-padding-y="2"/>
      <smartcomponent title="SB_ImportFolder" x="0" y="310" w="60" h="30" bg-color="#404000"/>
      <smartcomponent title="SB_ImportSample" x="70" y="310" w="60" h="30" bg-color="#004040"/>
      <smartcomponent title="SB_Close" x="580" y="330" w="20" h="20" bg-color="#400000"/>
    </newsamplebrowser>
    <smartcomponent title="Next" x="0" y="360" w="60" h="30" bg-color="#400040"/>
    <smartcomponent title="Previous" x="70" y="360" w="60" h="30" bg-color="#404040"/>
    <button title="View" x="140" y="360" w="60" h="30" bg-color="#303030" bg-color-on="#606060"/>
    <smartcomponent title="Name" x="220" y="360" w="200" h="30" bg-color="#000000" text-color="#FFFFFF" fontsize="16" text="-"/>
${chooser_and_popup}
  </components>
  <actions>
  <connect src="Next" signal="MouseDownVoid" dest="SB" slot="LoadNext"/>
  <connect src="Previous" signal="MouseDownVoid" dest="SB" slot="LoadPrevious"/>
  <connect src="View" signal="ToggleStateChanged" dest="SB" slot="ViewFactoryBankList"/>
  <connect src="SB" signal="FileNameChanged" dest="Name" slot="SetText"/>
  <connect src="SB" signal="OpenFolderNavigator" dest="Nav" slot="OpenFolderBrowser"/>
  <connect src="SB" signal="OpenFileNavigator" dest="Nav" slot="OpenFileBrowser"/>
  <connect src="Nav" signal="FolderChanged" dest="SB" slot="AddFolder"/>
  <connect src="Nav" signal="FileChanged" dest="SB" slot="AddSample"/>
  </actions>
</rootnode>
XML
# The bank description file already lists a folder whose path holds a character reference of
# code 0 ("&#;"): the folder added below must leave a file that reads, with both folders.
cat > "$root/folder_explorer_path.xml" <<'XML'
<rootnode><folderpath path="/home/user/S&#;amples"/></rootnode>
XML
cd "$dir"
export QUARTONYX_DATA_ROOT="$dir/data" XDG_DATA_HOME="$dir/user"
# The choosers are answered in turn: the folder Drums twice, the file one.wav, the folder ext.
export QNX_FILE_CHOOSER_ANSWER="$dir/src/Drums:$dir/src/Drums:$dir/src/one.wav:$dir/ext"
# Bank rows are 26 pixels apart (A, B, C, Mine, Drums, Drums(1)), sample rows too, each text after
# its glyph (the colour checks stay right of the texts); a row's remove
# button is its rightmost 24 pixels (the sample list's x 376..400).
"$host" "$copy" editor start.png expect-pixel 75,12=00A000 \
  click 75,38 expect-pixel 75,38=00A000 click 75,12 expect-pixel 75,12=00A000 click 250,38 expect-pixel 200,38=A00000 \
  editor picked.png save picked.state expect-different start.png picked.png 220,360,200,30 \
  click 30,375 expect-pixel 75,64=00A000 expect-pixel 200,12=A00000 editor next.png \
  click 30,325 expect-pixel 110,116=00A000 click 30,325 expect-pixel 110,142=00A000 editor imported.png \
  click 100,325 expect-pixel 200,38=A00000 \
  click 250,64 expect-pixel 330,64=A00000 mark-screen click 250,250 expect-changed 376,52,24,24 editor user-away.png \
  mark-screen click 250,64 expect-changed 376,52,24,24 editor user-hover.png \
  expect-different user-away.png user-hover.png 376,52,24,24 \
  click 388,64 expect-pixel 150,110=404040 editor remove-question.png click 410,268 expect-pixel 200,12=000030 expect-pixel 200,38=000030 expect-pixel 200,64=000000 \
  editor removed.png \
  click 75,12 expect-pixel 75,12=00A000 click 250,12 expect-pixel 200,12=A00000 click 250,250 sync editor factory-away.png \
  click 250,12 sync editor factory-hover.png expect-same factory-away.png factory-hover.png 376,0,24,24 \
  mark-screen click 170,375 expect-changed 0,0,600,300 mark-screen click 170,375 expect-changed 0,0,600,300 \
  click 30,325 expect-pixel 500,38=0000A0 \
  click 250,12 expect-pixel 200,12=A00000 click 250,250 sync editor explorer-away.png \
  click 250,12 sync editor explorer-hover.png expect-same explorer-away.png explorer-hover.png 376,0,24,24 \
  close-editor
test -f "$root/User/Drums/kick.wav" -a -f "$root/User/Drums(1)/kick.wav" || fail "the folder was not imported twice"
test ! -e "$root/User/Drums/notes.txt" || fail "a file of another kind was imported"
test -f "$root/User/Drums(1)/one.wav" || fail "the file was not imported into the shown user bank"
test ! -e "$root/User/Drums(1)/snare.wav" || fail "the confirmed removal left the file"
test -f "$root/User/Drums(1)/kick.wav" -a -f "$root/Factory/A/a1.wav" || fail "another file went"
test "$(grep -c '<folderpath' "$root/folder_explorer_path.xml")" = 2 || fail "the external folder is not one entry"
grep -q "path=\"$dir/ext\"" "$root/folder_explorer_path.xml" || fail "the external folder is not listed"
test "$(tr -cd '\000' < "$root/folder_explorer_path.xml" | wc -c)" = 0 || fail "the bank description file holds a zero byte"
grep -q 'path="/home/user/S&#xfffd;amples"' "$root/folder_explorer_path.xml" || fail "the listed folder was lost"
test -f "$dir/ext/e1.wav" || fail "the external folder lost its file"
# The picked sample comes back with the saved state: the label shows its name again.
"$host" "$copy" load picked.state editor restored.png expect-same picked.png restored.png 220,360,200,30 close-editor

# ---- The popup browser ---------------------------------------------------------------------------
rm -rf "$root/User"
mkdir -p "$root/User"
cat > "$layout" <<XML
<rootnode>
  <components x="0" y="0" w="600" h="400" bg-color="#101010">
    <samplebrowser title="PB" x="0" y="0" w="600" h="350" bg-color="#000000" default-bank="A" default-sample=""
                   default-user-bank="Mine">
      <multiple_params title="slot" param="GallerySlot"/>
      <multiple_params title="p1" param="GallerySample1"/>
      <multiple_params title="p2" param="GallerySample2"/>
      <zoomablecomponent title="FZ" attached_comp="PB_FactoryBankList" x="0" y="0" w="150" h="300">
        <samplebanklist title="PB_FactoryBankList" x="0" y="0" w="150" h="300" bg-color="#202020" text-color="#C0C0C0"
                        text-color-selected="#00FF00" hover-color="#303000" border="1" border-thickness="2"
                        border-color="#8080FF" rounded-corners-size="6"/>
      </zoomablecomponent>
      <zoomablecomponent title="UZ" attached_comp="PB_UserBankList" x="0" y="0" w="150" h="300" hide="1">
        <samplebanklist title="PB_UserBankList" x="0" y="0" w="150" h="300" bg-color="#202020" text-color="#C0C0C0"
                        text-color-selected="#00FF00" text-x="30"/>
      </zoomablecomponent>
      <zoomablecomponent title="SZ" attached_comp="PB_SampleList" x="150" y="0" w="250" h="300">
        <samplelist title="PB_SampleList" x="0" y="0" w="250" h="300" text-color="#C0C0C0" text-color-selected="#00FF00"
                    border-thickness="2" item-height="24" wildcard="*.wav"/>
      </zoomablecomponent>
      <smartcomponent title="PB_ImportFolder" x="0" y="310" w="60" h="30" bg-color="#404000"/>
      <smartcomponent title="PB_ImportSample" x="70" y="310" w="60" h="30" bg-color="#004040"/>
      <smartcomponent title="PB_Close" x="580" y="330" w="20" h="20" bg-color="#400000"/>
    </samplebrowser>
    <smartcomponent title="Next" x="0" y="360" w="60" h="30" bg-color="#400040"/>
    <smartcomponent title="Previous" x="70" y="360" w="60" h="30" bg-color="#404040"/>
    <smartcomponent title="Name" x="220" y="360" w="200" h="30" bg-color="#000000" text-color="#FFFFFF" fontsize="16" text="-"/>
${chooser_and_popup}
  </components>
  <actions>
  <connect src="Next" signal="MouseDownVoid" dest="PB" slot="LoadNext"/>
  <connect src="Previous" signal="MouseDownVoid" dest="PB" slot="LoadPrevious"/>
  <connect src="PB" signal="FileNameChanged" dest="Name" slot="SetText"/>
  <connect src="PB" signal="SwitchedToFactoryBankList" dest="FZ" slot="OpenOrClose"/>
  <connect src="PB" signal="SwitchedToFactoryBankList" dest="UZ" slot="CloseOrOpen"/>
  <connect src="PB" signal="OpenFolderNavigator" dest="Nav" slot="OpenFolderBrowser"/>
  <connect src="PB" signal="OpenFileNavigator" dest="Nav" slot="OpenFileBrowser"/>
  <connect src="Nav" signal="FolderChanged" dest="PB" slot="AddFolder"/>
  <connect src="Nav" signal="FileChanged" dest="PB" slot="AddSample"/>
  </actions>
</rootnode>
XML
# The choosers are answered in turn: the file one.wav, then the folder Drums.
export QNX_FILE_CHOOSER_ANSWER="$dir/src/one.wav:$dir/src/Drums"
# Factory bank rows are 25 high, 30 apart and 137 wide (A, B, C); sample rows 24 high, no gap, from
# x 150; the lines of 2 pixels along the rows' tops frame the selected sample in its green.
"$host" "$copy" editor popup-start.png \
  expect-pixel 1,42=8080FF expect-pixel 0,30=000000 expect-pixel 130,42=202020 expect-not-pixel 300,25=00FF00 \
  pointer-move 130,42 expect-pixel 130,42=303000 \
  click 250,36 expect-pixel 300,25=00FF00 expect-pixel 300,49=00FF00 expect-not-pixel 300,1=00FF00 \
  editor popup-picked.png save popup-picked.state expect-different popup-start.png popup-picked.png 220,360,200,30 \
  click 30,375 expect-pixel 300,1=00FF00 expect-pixel 300,25=00FF00 expect-not-pixel 300,49=00FF00 \
  editor popup-next.png expect-different popup-picked.png popup-next.png 220,360,200,30 \
  click 100,375 expect-pixel 300,49=00FF00 expect-not-pixel 300,1=00FF00 expect-pixel 300,25=00FF00 \
  editor popup-previous.png expect-same popup-picked.png popup-previous.png 220,360,200,30 \
  click 100,325 expect-pixel 300,1=00FF00 expect-pixel 300,25=00FF00 \
  expect-pixel 3,12=202020 expect-pixel 13,12=202020 editor popup-imported.png \
  expect-different popup-start.png popup-imported.png 5,5,15,15 \
  click 30,325 expect-not-pixel 300,1=00FF00 editor popup-folder.png \
  expect-different popup-imported.png popup-folder.png 0,30,150,25 \
  close-editor
test -f "$root/User/Mine/one.wav" || fail "the popup browser did not import the file into the default user bank"
test -f "$root/User/Drums/kick.wav" -a ! -e "$root/User/Drums/notes.txt" || fail "the popup browser did not import the folder"
# The pick comes back with the saved state.
"$host" "$copy" load popup-picked.state editor popup-restored.png \
  expect-same popup-picked.png popup-restored.png 220,360,200,30 close-editor
