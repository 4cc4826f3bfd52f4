#!/bin/bash
# The scale buttons and the row of partial buttons the product has no parameters for, in a
# gallery: a copy of the product bundle with a layout of its own and the widgets' fixture
# parameters added to its parameter XML, opened in the test host and used as a user would:
# - the host picks "Major": its notes light up on the twelve buttons and its weights move the
#   twelve weight bars;
# - a click on C# makes the scale the user's own ("Custom") with C# added: the host hears the
#   note set and the preset, each as one edit;
# - "Dorian" from the host shows its notes, "Custom" brings the user's back;
# - a click on the third partial makes it the active one (its colour, the host's active-partial
#   parameter and its selection flag), a click on the first moves both.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
name=$(basename "$bundle" .vst3)
gallery="$work/scale-gallery"
copy="$gallery/$(basename "$bundle")"
rm -rf "$gallery"
mkdir -p "$gallery"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
params="$copy/Contents/Resources/$name.xml"
fragments="$gallery/fragments"
mkdir -p "$fragments"

# ---- Fixture parameters: the note set (4096 items), the preset scale and twelve weights ----
{
  printf '  <item_list name="GalleryScaleMasks">'
  for i in $(seq 0 4095); do printf '<item text="%d"/>' "$i"; done
  printf '</item_list>\n'
  echo '  <item_list name="GalleryScalePresets"><item text="Major"/><item text="Dorian"/><item text="Blues"/><item text="Custom"/></item_list>'
  echo '  <item_list name="GalleryPartials"><item text="None"/><item text="P1"/><item text="P2"/><item text="P3"/><item text="P4"/></item_list>'
  echo '  <item_list name="GalleryWeights"><item text="0"/><item text="1"/><item text="2"/><item text="3"/><item text="4"/><item text="5"/></item_list>'
} > "$fragments/lists.xml"
{
  echo '    <block name="" group_name="Gallery">'
  echo '      <param name="Gal_ScaleData" display_name="Gal_ScaleData" default_item="4095" transmittedtoprocessor="0" midiassignable="0"><item_list name="GalleryScaleMasks"/></param>'
  echo '      <param name="Gal_ScalePreset" display_name="Gal_ScalePreset" default_item="3" transmittedtoprocessor="0" midiassignable="0"><item_list name="GalleryScalePresets"/></param>'
  for k in $(seq 0 11); do
    echo "      <param name=\"Gal_Weight$k\" display_name=\"Gal_Weight$k\" default_item=\"0\" transmittedtoprocessor=\"0\" midiassignable=\"0\"><item_list name=\"GalleryWeights\"/></param>"
  done
  echo '      <param name="Gal_PartialActive" display_name="Gal_PartialActive" default_item="0" transmittedtoprocessor="0" midiassignable="0"><item_list name="GalleryPartials"/></param>'
  for c in 1 2 3 4; do
    echo "      <param name=\"Gal_PartialSel$c\" display_name=\"Gal_PartialSel$c\" default_item=\"0\" transmittedtoprocessor=\"0\" midiassignable=\"0\"><item_list name=\"OffOn\"/></param>"
  done
  echo '    </block>'
} > "$fragments/vst.xml"
awk -v vst="$fragments/vst.xml" -v lists="$fragments/lists.xml" '
  /^[[:space:]]*<item_list name="OffOn">/ { while ((getline line < lists) > 0) print line }
  /^[[:space:]]*<vst>/ { print; while ((getline line < vst) > 0) print line; next }
  { print }' "$params" > "$params.new"
mv "$params.new" "$params"
grep -q 'name="Gal_Weight11"' "$params"

# ---- The gallery layout: note buttons 30 px apart from (10, 10), weight bars below them ----
notes=(C "C#" D "D#" E F "F#" G "G#" A "A#" B)
{
  echo '<rootnode>'
  echo '  <components x="0" y="0" w="600" h="300" bg-color="#101010">'
  echo '    <scales title="Sc" x="0" y="0" w="400" h="200">'
  echo '      <multiple_params param="Gal_ScaleData" title="user-scale-data"/>'
  echo '      <multiple_params param="Gal_ScalePreset" title="scale-preset"/>'
  for k in $(seq 0 11); do
    echo "      <button title=\"Sc_${notes[$k]}\" x=\"$((10 + 30 * k))\" y=\"10\" w=\"26\" h=\"26\" text=\"${notes[$k]}\" bg-color=\"#FF303030\" bg-active-color=\"#FFE8A33D\" text-color=\"#FF000000\"/>"
  done
  for k in $(seq 0 11); do
    echo "      <softbar title=\"Sc_W$k\" param=\"Gal_Weight$k\" x=\"$((10 + 30 * k))\" y=\"50\" w=\"26\" h=\"100\" bg-color=\"#FF202020\" fg-color=\"#FF5AA0E6\"/>"
  done
  echo '    </scales>'
  echo '    <partialselector title="PS" x="10" y="220" w="200" h="30" nb-partial="4" allow-multiple-selection="0"'
  echo '        partial-default-color="#FF303030" partial-hover-color="#FF3A3A3A" partial-selected-color="#FF5AA0E6" partial-active-color="#FFE8A33D">'
  echo '      <multiple_params param="Gal_PartialActive"/>'
  for c in 1 2 3 4; do echo "      <multiple_params param=\"Gal_PartialSel$c\"/>"; done
  for c in 1 2 3 4; do
    echo "      <smartcomponent title=\"PS_Item_$c\" x=\"$((c * 40 - 40))\" y=\"0\" w=\"36\" h=\"30\" bg-color=\"#FF303030\"/>"
  done
  echo '    </partialselector>'
  echo '  </components>'
  echo '  <actions>'
  echo '    <connect src="PS" signal="SCList_LastActive" dest="PS" slot="PartialSelect_LastActive"/>'
  echo '  </actions>'
  echo '</rootnode>'
} > "$copy/Contents/Resources/${name}_gui.xml"

cd "$gallery"
# Button k is centred on (23 + 30 k, 23); a pixel near its top left corner (13 + 30 k, 14) shows
# its state. Major is C D E F G A B (2741 = 2741 / 4095 of the note set); C# added gives 2743;
# Dorian is C D D# F G A A#.
off=303030
on=E8A33D
"$host" "$copy" editor scales-open.png \
  set Gal_ScalePreset=0 sync expect Gal_ScalePreset=0 \
  expect-pixel 14,14=$on expect-pixel 44,14=$off expect-pixel 74,14=$on expect-pixel 104,14=$off \
  expect Gal_Weight0=1 expect Gal_Weight1=0 expect Gal_Weight2=0.4 \
  editor scales-major.png \
  count-edits click 53,23 expect-between Gal_ScaleData=0.6697413:0.6699413 expect Gal_ScalePreset=1 \
  expect-pixel 44,14=$on expect-edits 2 2 2 \
  set Gal_ScalePreset=0.3333333 \
  expect-pixel 44,14=$off expect-pixel 104,14=$on expect-pixel 134,14=$off \
  editor scales-dorian.png \
  set Gal_ScalePreset=1 \
  expect-pixel 44,14=$on expect-pixel 104,14=$off expect-pixel 134,14=$on \
  editor scales-custom.png \
  expect-pixel 95,226=303030 \
  click 98,235 expect-between Gal_PartialActive=0.7499:0.7501 expect Gal_PartialSel3=1 expect-pixel 95,226=$on \
  click 18,235 expect-between Gal_PartialActive=0.2499:0.2501 expect Gal_PartialSel1=1 expect Gal_PartialSel3=0 \
  expect-pixel 15,226=$on expect-not-pixel 95,226=$on editor partials.png close-editor
