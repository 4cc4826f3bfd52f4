#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout holds the text, choice and button
# widgets, and drives them through the window system: a parameter-bound button, a combo box and its
# drop-down menu, a circular button, a number typed into a text box, a selectable list moved with
# the keys inside a zoomable container, and the container's "IsScrolling" after a wheel turn.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
copy="$work/textwidgets/$(basename "$bundle")"
rm -rf "$work/textwidgets"
mkdir -p "$work/textwidgets"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
layout="$copy/Contents/Resources/$(basename "$bundle" .vst3)_gui.xml"
items=""
for i in $(seq 1 30); do
  items="$items<smartcomponent title=\"List_Item_$i\" x=\"0\" y=\"$(( (i - 1) * 20 ))\" w=\"200\" h=\"20\" bg-color=\"#303030\"/>"
done
cat > "$layout" <<XML
<rootnode>
  <lookandfeel>
    <colour name="popupmenu-bg" value="#262A31"/>
    <colour name="popupmenu-text" value="#E6E8EC"/>
  </lookandfeel>
  <components x="0" y="0" w="600" h="400" bg-color="#1B1D22">
    <buttoncontrolled title="Sync" param="AudioMods_Sync" x="10" y="10" w="60" h="30"
                      bg-color="#202020" bg-active-color="#E8A33D"/>
    <combobox title="Mode" param="Steiner_Slope" header="0" item-height="30" x="100" y="10" w="120" h="30"
              bg-color="#323741"/>
    <circularbutton title="Next" param="Steiner_Slope" x="250" y="10" w="60" h="30" bg-color="#404040"/>
    <textbox title="Div" param="Time_Div_AUTO" data-type="dec" discrete-offset="1" editable="1"
             x="340" y="10" w="80" h="30"/>
    <buttoncontrolled title="Scrolling" param="Lfo3_Retrig" x="450" y="10" w="60" h="30"
                      bg-color="#000080" bg-active-color="#00FF00"/>
    <zoomablecomponent title="Zoom" attached_comp="List" zooming="0" x="10" y="60" w="200" h="200">
      <sclist title="List" active-color="#FF0000" check-bounds="0" x="0" y="0" w="200" h="600">$items</sclist>
    </zoomablecomponent>
  </components>
  <actions>
    <connect src="Zoom" signal="IsScrolling" dest="Scrolling" slot="ChangeToggleState"/>
  </actions>
</rootnode>
XML
cd "$work/textwidgets"
# Button: a click sets the parameter on; the model's off shows as off.
# Combo box: its third item of four is 2/3, chosen with the keys (the menu opens with no item
# highlighted): the menu takes no click in its first quarter second, and nothing it shows tells
# when that has passed. Circular button: from the last item it wraps to the first.
# Text box: 17 with an offset of 1 on a 10-item parameter is kept to the last item.
# List: item 3 clicked, Down twice: item 5 is active. Wheel: "IsScrolling" 1, then 0 when still.
# The container holds "IsScrolling" at 1 for half a second after the last move, which a loaded
# machine may spend before the editor draws again: the button it switches writes a parameter, so
# the host hears the switch on whenever it comes, and the still state is waited for.
"$host" "$copy" editor textwidgets.png \
  expect Oscillator_Sync=0 click 40,25 expect Oscillator_Sync=1 expect-pixel 15,15=E8A33D \
  set Oscillator_Sync=0 expect-pixel 15,15=202020 \
  set Steiner_Mode=0 click 160,25 expect-popup key down key down key down key return expect-no-popup \
  expect-between Steiner_Mode=0.6666:0.6668 \
  set Steiner_Mode=1 click 280,25 expect Steiner_Mode=0 \
  click 380,25 type 17 key Return expect Time_Division=1 \
  click 100,110 key Down key Down expect-pixel 100,150=FF0000 expect-pixel 100,110=303030 \
  wheel 100,150 -3 expect-edited LFO_3_Retrigger expect-pixel 470,25=000080 expect LFO_3_Retrigger=0 \
  close-editor
