#!/bin/bash
# The note and sequence widgets the product has no parameters for, in a gallery: a copy of the
# product bundle with a layout of its own and the widgets' fixture parameters added to its
# parameter XML, opened in the test host and used as a user would. In the piano roll (4 rows of
# 8 steps, the notes a data block of 4 × 8 floats):
# - a click in an empty cell draws a one-step note;
# - a drag of its right edge two steps on makes it three steps long;
# - Delete erases it, and the state saved before brings it back, three steps long.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
name=$(basename "$bundle" .vst3)
copy="$work/sequence-gallery/$(basename "$bundle")"
rm -rf "$work/sequence-gallery"
mkdir -p "$work/sequence-gallery"
cp -r "$bundle" "$copy"
params="$copy/Contents/Resources/$name.xml"
fragments="$work/sequence-gallery/fragments"
mkdir -p "$fragments"

# ---- Fixture parameters: host-visible values (vst) and the data blocks (internal) ----
param() { # name, display name, default (normalised)
  printf '      <param name="%s" display_name="%s" defaultvalnorm="%s" transmittedtoprocessor="0" midiassignable="0"/>\n' "$1" "$2" "$3"
}
{
  echo '    <block name="" group_name="Gallery">'
  param Seq_Running "Seq Running" 0
  param Seq_Step "Seq Step" 0
  param Seq_InStep "Seq In Step" 0
  echo '    </block>'
} > "$fragments/vst.xml"
{
  echo '    <block name="" group_name="Gallery">'
  echo '      <param name="Seq_Notes" datasize="128" transmittedtoprocessor="0"/>'
  echo '    </block>'
} > "$fragments/internal.xml"
awk -v vst="$fragments/vst.xml" -v internal="$fragments/internal.xml" '
  /^[[:space:]]*<vst>/ { print; while ((getline line < vst) > 0) print line; next }
  /^[[:space:]]*<\/internal>/ { while ((getline line < internal) > 0) print line }
  { print }' "$params" > "$params.new"
mv "$params.new" "$params"
grep -q 'name="Seq_Notes"' "$params"

# ---- The gallery layout ----
cat > "$copy/Contents/Resources/${name}_gui.xml" <<XML
<rootnode>
  <components x="0" y="0" w="600" h="300" bg-color="#101010">
    <pianoroll title="Roll" x="10" y="10" w="320" h="80" rows-count="4" steps-count="8" enable-del-key="1"
               bg-dark="#FF303030" bg-light="#FF383838" lines-color="#FF202020" steps-color="#FFE8A33D">
      <multiple_params title="IsRunning" param="Seq_Running"/><multiple_params title="PositionPointerCurrentStep" param="Seq_Step"/>
      <multiple_params title="PositionPointerInStep" param="Seq_InStep"/><multiple_params title="SequencerState" param="Seq_Notes"/>
    </pianoroll>
  </components>
</rootnode>
XML
cd "$work/sequence-gallery"
# Window pixels: the roll at (10, 10), steps 40 px, rows 20 px, the first four steps one dark beat
# (303030). Cell (row 1, step 1) is centred on (70, 40); its note spans x 50 to 88, its right edge
# grip 13 px wide ends at x 90. Two steps on, the note reaches x 168: (150, 40) lies in it.
"$host" "$copy" editor sequence-open.png \
  expect-pixel 70,40=303030 \
  click 70,40 expect-pixel 70,40=E8A33D expect-pixel 150,40=303030 \
  drag 85,40 80,0 expect-pixel 150,40=E8A33D editor sequence-stretched.png save roll.state \
  key Delete expect-pixel 70,40=303030 expect-pixel 150,40=303030 \
  load roll.state wait 300 expect-pixel 70,40=E8A33D expect-pixel 150,40=E8A33D \
  editor sequence-restored.png close-editor
