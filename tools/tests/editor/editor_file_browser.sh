#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout shows a multi-column file browser
# (two columns over a folder of its own, a parameter of its own for the chosen file) and drives
# it as a user does: the first column lists the folder in its order with the first file chosen;
# Down moves the cursor and Return makes it the choice (a new instance given the saved state opens
# on it); a click on a
# folder fills the second column; a user file's delete icon and Ok remove the file and its row,
# while a folder that still holds a file stays, row and all, with a message that says so.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
copy="$work/file-browser/$(basename "$bundle")"
rm -rf "$work/file-browser"
mkdir -p "$work/file-browser"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
resources="$copy/Contents/Resources"
layout="$resources/$(basename "$bundle" .vst3)_gui.xml"
params="$resources/$(basename "$bundle" .vst3).xml"
# The gallery's own parameter: the path of the chosen file, saved with the state.
sed -i 's|^\(\s*\)<param name="MatrixAssign" |\1<param name="GalleryFile" display_name="Gallery File" datasize="256" datainittype="byte" datainitval="0" transmittedtoprocessor="0" savedinstate="1" savedinpreset="0" notsetmodified="1" midiassignable="0"/>\n&|' "$params"
grep -q 'name="GalleryFile"' "$params" || { echo "editor_file_browser: no gallery parameter" >&2; exit 1; }
# The folder it browses: files in the order the disk gives, a sub-folder, a skipped extension.
seq="$resources/Seq"
mkdir -p "$seq/sub"
for f in bass10.mid Arp.mid Bass2.mid a.wav sub/deep.mid; do echo x > "$seq/$f"; done
cat > "$layout" <<'XML'
<rootnode>
  <components x="0" y="0" w="400" h="300" bg-color="#101010">
    <MCBFileBrowser title="Files" x="0" y="0" w="400" h="200" root-folder="Seq" wildcards=".mid"
                    create-user-directory="1" default-is-factory="0" close-on-click="0" close-on-return="0"
                    close-on-double-click="0" close-on-escape="0">
      <multiple_params title="selected-item" param="GalleryFile"/>
      <MCBBrowserlistcontainer title="Col0" x="0" y="0" w="200" h="200" bg-color="#000000"/>
      <MCBBrowserlistcontainer title="Col1" x="200" y="0" w="200" h="200" bg-color="#000040"/>
      <MCBBrowsertextitem title="Row" x="0" y="0" w="200" h="20" list-names="Col0;Col1" bg-color="#303030"
                          bg-active-color="#00A000" bg-color-pre-selected="#0000A0" text-color="#303030">
        <smartcomponent title="Row_DeleteIcon" x="180" y="2" w="16" h="16" bg-color="#FF0000"/>
      </MCBBrowsertextitem>
      <MCBItemseparator title="Line" x="0" y="0" w="200" h="2" list-names="Col0;Col1" bg-color="#808080"/>
    </MCBFileBrowser>
    <message-popup title="MessagePopup" x="40" y="60" w="320" h="140" bg-color="#404040" hide="1">
      <smartcomponent title="MessagePopup Title" x="10" y="8" w="300" h="22" text-color="#FFFFFF"/>
      <smartcomponent title="MessagePopup Message" x="10" y="40" w="300" h="40" text-color="#FFFFFF"/>
      <button title="MessagePopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1" bg-color="#606060"/>
      <button title="MessagePopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1" bg-color="#606060"/>
    </message-popup>
    <text-input-popup title="TextInputPopup" x="40" y="60" w="320" h="140" bg-color="#404040" hide="1">
      <smartcomponent title="TextInputPopup Title" x="10" y="8" w="300" h="22"/>
      <smartcomponent title="TextInputPopup Message" x="10" y="34" w="300" h="20"/>
      <textbox title="TextInputPopup Text Entry" x="10" y="60" w="300" h="20" editable="1"/>
      <button title="TextInputPopup Buttons 1" x="230" y="100" w="80" h="28" monostable="1"/>
      <button title="TextInputPopup Buttons 2" x="140" y="100" w="80" h="28" monostable="1"/>
    </text-input-popup>
  </components>
</rootnode>
XML
cd "$work/file-browser"
# Rows are 22 pixels apart: Arp, Bass2, bass10, sub, User. The delete icon sits at x 180..196.
# The browser takes the keys once the pointer has come over it: the hovered row shows its delete
# icon then, which is waited for before the click and the keys.
"$host" "$copy" editor files.png \
  expect-pixel 160,10=00A000 expect-pixel 160,32=303030 expect-pixel 100,150=000000 expect-pixel 300,150=000040 \
  pointer-move 160,10 expect-pixel 188,10=FF0000 click 160,10 key down expect-pixel 160,32=0000A0 key return expect-pixel 160,32=00A000 expect-pixel 160,10=303030 \
  editor files-chosen.png save chosen.state \
  click 160,76 expect-pixel 300,10=303030 expect-pixel 160,76=0000A0 editor files-folder.png \
  click 188,76 expect-pixel 45,90=404040 editor delete-question.png \
  mark-screen click 310,189 expect-changed 50,100,300,40 expect-pixel-now 45,90=404040 editor delete-refused.png click 310,189 \
  expect-pixel 160,76=0000A0 expect-not-pixel 45,90=404040 \
  click 188,54 expect-pixel 45,90=404040 click 310,189 expect-pixel 160,98=000000 editor files-deleted.png \
  close-editor
test -e "$seq/sub/deep.mid" || { echo "editor_file_browser: the folder that holds a file went" >&2; exit 1; }
test ! -e "$seq/bass10.mid" || { echo "editor_file_browser: bass10.mid was not removed" >&2; exit 1; }
test -e "$seq/Arp.mid" -a -e "$seq/Bass2.mid" || { echo "editor_file_browser: another file went" >&2; exit 1; }
# The choice comes back with the saved state: a new instance opens on Bass2 (row 1).
"$host" "$copy" load chosen.state editor restored.png expect-pixel 160,32=00A000 expect-pixel 160,10=303030 close-editor
