#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout drives its widgets through the
# layout actions, and checks them as a user sees them: a tab click shows its page (screenshots
# before and after), a request for a tab that does not exist is logged and changes nothing, hiding the middle
# item of a row re-packs the row, and an expression over two parameters drives a third when the
# host sets them, and a declared shortcut takes the keyboard to its tab whatever the order its
# modifiers were written and typed in (Return then clicks it).
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
copy="$work/layout-actions/$(basename "$bundle")"
rm -rf "$work/layout-actions"
mkdir -p "$work/layout-actions"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
layout="$copy/Contents/Resources/$(basename "$bundle" .vst3)_gui.xml"
cat > "$layout" <<'XML'
<rootnode>
  <components x="0" y="0" w="400" h="300" bg-color="#101010">
    <button title="Tab0" x="0" y="0" w="90" h="30" bg-color="#404040"/>
    <button title="Tab1" x="100" y="0" w="90" h="30" bg-color="#404040"/>
    <button title="Tab2" x="200" y="0" w="90" h="30" bg-color="#404040"/>
    <button title="Wrong" x="300" y="0" w="90" h="30" monostable="1" bg-color="#808080"/>
    <smartcomponent title="Page0" x="0" y="40" w="400" h="90" bg-color="#FF0000"/>
    <smartcomponent title="Page1" x="0" y="40" w="400" h="90" bg-color="#00FF00"/>
    <smartcomponent title="Page2" x="0" y="40" w="400" h="90" bg-color="#0000FF"/>
    <smartcomponent title="Row" x="0" y="140" w="180" h="40" bg-color="#101010">
      <smartcomponent title="ItemA" x="0" y="0" w="60" h="40" bg-color="#FFFF00"/>
      <smartcomponent title="ItemB" x="0" y="0" w="60" h="40" bg-color="#FF00FF"/>
      <smartcomponent title="ItemC" x="0" y="0" w="60" h="40" bg-color="#00FFFF"/>
    </smartcomponent>
    <button title="HideB" x="0" y="190" w="90" h="30" monostable="1" bg-color="#808080"/>
    <knob title="Target" param="Vco1_SquareMix" x="300" y="190" w="60" h="60"/>
  </components>
  <actions>
    <tabbed_group title="Tabs">
      <controller control="Tab0" component="Page0"/>
      <controller control="Tab1" component="Page1"/>
      <controller control="Tab2" component="Page2"/>
      <default idx="0"/>
    </tabbed_group>
    <connect src="Wrong" signal="MouseDownVoid" dest="Tabs" slot="SetActive(9)"/>
    <layout title="Row layout" component="Row" horizontal="1">
      <smartcomponent title="ItemA"/><smartcomponent title="ItemB"/><smartcomponent title="ItemC"/>
    </layout>
    <connect src="HideB" signal="MouseDownVoid" dest="ItemB" slot="CloseComponentVoid"/>
    <expression title="Mix" evaluate="(${a}+${b})/2" type="double" a="normVal(Morph)" b="normVal(Steiner_Resonance)"
                dest="Target" slot="SetParamValue"/>
    <accessibilitylayer title="Main Layer">
      <smartcomponent title="Tab0"/><smartcomponent title="Tab1" shortcut="Shift+Ctrl+B"/>
      <smartcomponent title="Tab2" shortcut="Ctrl+Shift+C"/>
    </accessibilitylayer>
  </actions>
</rootnode>
XML
# The plug-in's log of the layout's errors, to see the request for tab 9 refused.
cat > "$copy/Contents/Resources/log.conf" <<CONF
OutputFile $work/layout-actions/plugin.log
ExtendedFilename 0
gui error
CONF
cd "$work/layout-actions"
# Page 0 first; tab 2 clicked shows page 2; the slot asked for tab 9 leaves it (once the refusal is
# logged, the page it shows is the one it keeps); the row packs A, B,
# C at 0, 60 and 120 and, once B hides, C moves to 60; the expression follows the host's values
# (the resonance is a blended value too: set at Morph 0.2 with both layers at 0, the edit moves A
# to 0.706 and B to 0.176, so at Morph 0.8 it stands at 0.282 and the expression gives 0.541);
# Shift+Ctrl+B typed as Ctrl+Shift+B reaches tab 1, Ctrl+Shift+C typed as Shift+Ctrl+C tab 2.
"$host" "$copy" editor tabs-before.png \
  expect-pixel 200,85=FF0000 \
  click 245,15 expect-pixel 200,85=0000FF editor tabs-after.png \
  click 345,15 expect-file-line plugin.log "Idx 9 not valid for tabbed button group Tabs" expect-pixel 200,85=0000FF \
  expect-pixel 30,160=FFFF00 expect-pixel 90,160=FF00FF expect-pixel 150,160=00FFFF \
  click 45,205 expect-pixel 90,160=00FFFF expect-pixel 150,160=101010 editor row-after.png \
  set Morph=0.2 set Steiner_Resonance=0.6 expect-between VCO_1_Square=0.39:0.41 \
  set Morph=0.8 expect-between Steiner_Resonance=0.272:0.292 expect-between VCO_1_Square=0.531:0.551 \
  click 45,15 expect-pixel 200,85=FF0000 \
  key ctrl+shift+b key return expect-pixel 200,85=00FF00 editor shortcut-b.png \
  key shift+ctrl+c key return expect-pixel 200,85=0000FF \
  close-editor
grep -q "Idx 9 not valid for tabbed button group Tabs" plugin.log \
  || { echo "the request for tab 9 was not logged" >&2; exit 1; }
