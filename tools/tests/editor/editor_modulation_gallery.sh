#!/bin/bash
# Modulation routing by drag and drop, which the product has no parameters for, in a gallery: a
# copy of the product bundle with a layout of its own and fixture parameters added to its
# parameter XML (two sources, two destinations with two slots each: an amount around 0.5 and a
# source selector per slot), opened in the test host and used as a user would:
# - source 1 dragged onto destination 1 routes it there for a trial (selector 0.5, amount
#   0.625), leaving the destination takes it back (0 and 0.5), coming back and dropping keeps it;
#   every trial is one host gesture on the two parameters, ended on every path;
# - resting on the destination then opens its editor: one knob in the source's colour, the
#   second knob hidden; resting on the source opens the source's editor with one row;
# - a layout with no knob per row is refused: the error screen shows instead.
# The layout also declares a modulation manager over the same amounts (two sources, one
# destination with its select button), which builds against the product's parameter controller.
# Its groups pass a slot and a signal on:
# - a click on the panels button reaches the manager's "ShowPanels" slot, which opens both panels
#   of group 3 (a second click closes them);
# - the lamp shows the "Or" of the two light buttons of group 4, which the manager re-emits as
#   its signal "AnyLight": on with either light, off once both are off;
# - each source's select button writes its own position into the current-source parameter
#   (0.5 for the first of two sources, 1 for the second), and switching it off writes none.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
name=$(basename "$bundle" .vst3)
copy="$work/modulation-gallery/$(basename "$bundle")"
rm -rf "$work/modulation-gallery"
mkdir -p "$work/modulation-gallery"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
params="$copy/Contents/Resources/$name.xml"
fragments="$work/modulation-gallery/fragments"
mkdir -p "$fragments"

# ---- Fixture parameters (host-visible): the slots of one destination at consecutive ids ----
param() { # name, display name, default (normalised)
  printf '      <param name="%s" display_name="%s" defaultvalnorm="%s" transmittedtoprocessor="0" midiassignable="0"/>\n' "$1" "$2" "$3"
}
selector() { # name, display name
  printf '      <param name="%s" display_name="%s" default_item="0" transmittedtoprocessor="0" midiassignable="0"><item_list name="GalleryModSources"/></param>\n' "$1" "$2"
}
{
  echo '    <block name="" group_name="Gallery">'
  param Gal_Cutoff "Gallery Cutoff" 0.3
  param Gal_Reso "Gallery Reso" 0.3
  for d in 0 1; do for s in 0 1; do param "Mod_Amt$d$s" "Mod Amt$d$s" 0.5; done; done
  for d in 0 1; do for s in 0 1; do selector "Mod_Sel$d$s" "Mod Sel$d$s"; done; done
  printf '      <param name="Mod_CurDest" display_name="Mod CurDest" default_item="0" transmittedtoprocessor="0" midiassignable="0"><item_list name="OffOn"/></param>\n'
  echo '    </block>'
} > "$fragments/vst.xml"
awk -v vst="$fragments/vst.xml" '
  /^[[:space:]]*<item_list name="OffOn">/ { print; print "  <item_list name=\"GalleryModSources\"><item text=\"None\"/><item text=\"LFO\"/><item text=\"Env\"/></item_list>"; next }
  /^[[:space:]]*<vst>/ { print; while ((getline line < vst) > 0) print line; next }
  { print }' "$params" > "$params.new"
mv "$params.new" "$params"
grep -q 'name="Mod_Sel11"' "$params"

slots() {
  echo '<multiple_params title="dest0-amount-first" param="Mod_Amt00"/><multiple_params title="dest0-src-first" param="Mod_Sel00"/>'
  echo '<multiple_params title="dest1-amount-first" param="Mod_Amt10"/><multiple_params title="dest1-src-first" param="Mod_Sel10"/>'
}
destination() { # index, x, main parameter
  cat <<XML
    <modulation_drag_dest title="Dest$1" dest-index="$1" source-editor-name="SE" x="$2" y="120" w="80" h="60" bg-color="#FF202020">
      <slider view="softbar" type="modulation" title="Dest$1 Bar" param="$3" x="10" y="20" w="60" h="20">
        <multiple_params title="mod-amount" param="Mod_Amt${1}0"/>
      </slider>
    </modulation_drag_dest>
XML
}

# ---- The gallery layout ----
# Window pixels: source 1 at (20, 20, 60, 30), destination 1 at (20, 120, 80, 60). Its editor
# (knobs 40, spacing 4, margins 6 and 5) opens centred below it at (25, 174), 70 x 70; its
# background (blue) at (30, 179), the first knob at (40, 189), the second hidden. A drag of source
# 1 begins a moment after the pointer first moves with the button down; the drag lamp (magenta, at
# (540, 120)) shows while it lasts.
cat > "$copy/Contents/Resources/${name}_gui.xml" <<XML
<rootnode>
  <components x="0" y="0" w="600" h="320" bg-color="#101010">
    <draggable_modulation_container title="Box" x="0" y="0" w="600" h="320">
      <modulation_drag_source title="Src1" source-index="0" destination-editor-name="DE" x="20" y="20" w="60" h="30" bg-color="#FF603030"/>
      <modulation_drag_source title="Src2" source-index="1" destination-editor-name="DE" x="100" y="20" w="60" h="30" bg-color="#FF306030"/>
$(destination 0 20 Gal_Cutoff)
$(destination 1 140 Gal_Reso)
      <source-editor-with-slots title="SE" nb-src="2" nb-dest="2" src-limit="2" src-colors="#FFFF0000,#FF00FF00"
          knob-size="40" space-between-knobs="4" margin="6" bg-margin="5" x="0" y="0" w="70" h="70" hide="1">
        $(slots)
        <smartcomponent title="SE Background" x="5" y="5" w="60" h="60" bg-color="#FF3030C0">
          <slider view="softknob" title="SE Amount 1" param="Mod_Amt00" x="0" y="0" w="40" h="40"/>
          <slider view="softknob" title="SE Amount 2" param="Mod_Amt00" x="0" y="0" w="40" h="40"/>
        </smartcomponent>
      </source-editor-with-slots>
      <destination-editor-with-slots title="DE" nb-src="2" nb-dest="2" src-limit="2" dest-names="Cutoff,Reso"
          source-editor-name="SE" x="0" y="0" w="160" h="50" hide="1" bg-color="#FF305050">
        $(slots)
        <smartcomponent title="DE Dest 1 Container" x="0" y="0" w="160" h="25" bg-color="#FF707020">
          <smartcomponent title="DE Dest 1 Text" x="0" y="0" w="80" h="25"/>
          <slider view="softbar" title="DE Dest 1 Amount" param="Mod_Amt00" x="80" y="2" w="80" h="20"/>
        </smartcomponent>
        <smartcomponent title="DE Dest 2 Container" x="0" y="25" w="160" h="25" bg-color="#FF207070">
          <smartcomponent title="DE Dest 2 Text" x="0" y="0" w="80" h="25"/>
          <slider view="softbar" title="DE Dest 2 Amount" param="Mod_Amt00" x="80" y="2" w="80" h="20"/>
        </smartcomponent>
      </destination-editor-with-slots>
      <buttoncontrolled title="ManagerSelect" param="Mod_CurDest" x="300" y="20" w="60" h="30" bg-color="#FF505050"/>
      <buttoncontrolled title="PickLFO" param="Mod_Sel10" x="300" y="70" w="40" h="30" bg-color="#FF505050"/>
      <buttoncontrolled title="PickEnv" param="Mod_Sel10" x="350" y="70" w="40" h="30" bg-color="#FF505050"/>
      <button title="PanelsButton" monostable="0" x="420" y="20" w="40" h="30" bg-color="#FF505050"/>
      <smartcomponent title="PanelA" x="480" y="20" w="40" h="30" bg-color="#FFC08000" hide="1"/>
      <smartcomponent title="PanelB" x="540" y="20" w="40" h="30" bg-color="#FF00C080" hide="1"/>
      <button title="LightA" monostable="0" x="420" y="70" w="40" h="30" bg-color="#FF505050"/>
      <button title="LightB" monostable="0" x="480" y="70" w="40" h="30" bg-color="#FF505050"/>
      <smartcomponent title="Lamp" x="540" y="70" w="40" h="30" bg-color="#FFE0E000" hide="1"/>
      <smartcomponent title="DragLamp" x="540" y="120" w="40" h="30" bg-color="#FFFF00FF" hide="1"/>
    </draggable_modulation_container>
  </components>
  <actions>
    <modulationmanager title="MM" allow-rm-popup="1">
      <multiple_params title="first-amount" param="Mod_Amt00"/><multiple_params title="current-mod-src" param="Mod_Sel10"/>
      <multiple_params title="current-mod-dest" param="Mod_CurDest"/>
      <dest select="ManagerSelect"/><src title="PickLFO"/><src title="PickEnv"/>
      <misc title="PanelA" group="3"/><misc title="PanelB" group="3"/>
      <misc title="LightA" group="4"/><misc title="LightB" group="4"/>
      <slot title="ShowPanels" transfer-to-group="3" slot="OpenOrClose" type="int"/>
      <signal title="AnyLight" from-group="4" signal="ToggleStateChanged" type="int" combine="Or"/>
    </modulationmanager>
    <connect src="PanelsButton" signal="ToggleStateChanged" dest="MM" slot="ShowPanels"/>
    <connect src="MM" signal="AnyLight" dest="Lamp" slot="OpenOrClose"/>
    <connect src="Src1" signal="IsDragging" dest="DragLamp" slot="OpenOrClose"/>
  </actions>
</rootnode>
XML
cd "$work/modulation-gallery"
"$host" "$copy" editor modulation-open.png \
  expect-pixel 32,181=101010 expect-pixel 300,160=101010 expect Mod_Amt00=0.5 \
  count-edits \
  pointer-move 50,35 pointer-down 50,35 pointer-move 54,38 expect-pixel 560,135=FF00FF pointer-move 58,42 \
  pointer-move 60,150 pointer-move 62,152 \
  expect-between Mod_Sel00=0.4999:0.5001 expect-between Mod_Amt00=0.6249:0.6251 editor modulation-trial.png \
  pointer-move 400,280 pointer-move 402,282 \
  expect-between Mod_Sel00=0:0.0001 expect-between Mod_Amt00=0.4999:0.5001 \
  pointer-move 60,150 pointer-move 62,152 expect-between Mod_Amt00=0.6249:0.6251 \
  pointer-up 62,152 sync expect-edits 4 - 4 \
  expect Mod_Sel00=0.5 expect Mod_Amt00=0.625 expect Mod_Amt01=0.5 \
  pointer-move 400,280 expect-pixel 32,181=101010 pointer-move 60,150 pointer-move 61,151 \
  expect-pixel 32,181=3030C0 expect-pixel 45,200=FF0000 editor modulation-hover.png \
  pointer-move 400,280 expect-pixel 32,181=101010 \
  pointer-move 50,35 pointer-move 51,36 expect-pixel 25,55=707020 expect-pixel 25,80=305050 \
  editor modulation-source-editor.png \
  expect-pixel 500,35=101010 expect-pixel 560,35=101010 click 440,35 \
  expect-pixel 500,35=C08000 expect-pixel 560,35=00C080 editor modulation-slot-transfer.png \
  click 440,35 expect-pixel 500,35=101010 expect-pixel 560,35=101010 \
  expect-pixel 560,85=101010 click 440,85 expect-pixel 560,85=E0E000 \
  click 500,85 click 440,85 expect-pixel 560,85=E0E000 editor modulation-signal-transfer.png \
  click 500,85 expect-pixel 560,85=101010 \
  click 320,85 expect Mod_Sel10=0.5 click 370,85 expect Mod_Sel10=1 click 370,85 expect Mod_Sel10=0 close-editor

# A refused layout (no knob per row) shows the error screen instead of the gallery: its text box
# lies over the middle of the window.
sed -i 's/knob-size="40" space-between-knobs="4"/knob-size="40" max-knob-per-row="0" space-between-knobs="4"/' \
  "$copy/Contents/Resources/${name}_gui.xml"
grep -q 'max-knob-per-row="0"' "$copy/Contents/Resources/${name}_gui.xml"
"$host" "$copy" editor modulation-refused.png expect-not-pixel 300,160=101010 expect-not-pixel 151,160=101010 close-editor
