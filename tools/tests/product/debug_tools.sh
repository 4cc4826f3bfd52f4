#!/bin/bash
# The developer tools in a copy of the product bundle, end to end, as a layout builder uses them:
# with "debugmode.txt" in the data root, Shift+D opens "Debug Tool Window"; a plain click on a
# button operates it and selects nothing; an Alt-click outlines it (pixels) and the mover and the
# parameter editor show it (their rows are logged); a Shift-drag of 30 px and an arrow key move
# it; "5+5" and Return in the mover's "x" row puts it at x 10, "abc" shows an error in the row
# and the host goes on; a display name typed for a knob's parameter comes back with the other
# knob of that parameter; "Show Repaint Zones" tints a repaint and off removes the tint; an
# Alt-click on the selection deselects it; "Rebuild" builds the editor again from its layout.
# Then the widget editor: "Widget Editor" opens its window on the catalog of template categories;
# the category of nine templates shows eight tiles and a second page of one; a template opens in
# the advanced panel with its preview; an Alt-clicked panel knob shows its element and its style
# chain from the layout, an edited width is previewed on Return, and Save writes that element
# back into the bundle copy's layout, every other line as it was.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host="$1"
bundle="$2"
work="$3"
dir="$work/debug-tools"
copy="$dir/$(basename "$bundle")"
rm -rf "$dir"
mkdir -p "$dir/data/Korvane"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
touch "$dir/data/Korvane/debugmode.txt"
layout="$copy/Contents/Resources/$(basename "$bundle" .vst3)_gui.xml"
cat > "$layout" <<'XML'
<rootnode>
  <predefined-styles>
    <predefined-style title="PanelKnobBase" w="60" h="60"/>
    <predefined-style title="PanelKnob:PanelKnobBase" unbounded-drag="0"/>
  </predefined-styles>
  <components x="0" y="0" w="400" h="300" bg-color="#101010">
    <button title="Toggle" x="20" y="20" w="80" h="40" bg-color="#404040" bg-active-color="#00FF00"/>
    <softknob title="KnobA" param="Steiner_Cutoff" predefined-style="PanelKnob" x="150" y="20"/>
    <softknob title="KnobB" param="Steiner_Cutoff" x="250" y="20" w="60" h="60"/>
  </components>
</rootnode>
XML
cat > "$copy/Contents/Resources/log.conf" <<CONF
OutputFile $dir/plugin.log
ExtendedFilename 0
gui notice
CONF
cd "$dir"
# Window pixels of the editor (400 x 300 at the origin): the button's face at (60,40), its left
# edge at x 20 (the selection outline covers 3 px inward from it); the knobs' corners (outside their
# circles) at (152,22) and (252,22). The debug window (500 x 500 at (100,100), above the editor's
# lower right part) holds the mover's rows from y 0 (title, x, y, w, h; each 40 high, the text
# field from x 150 to 400, 10 px below the row's top), the parameter editor's rows from y 250
# (param, val, display_name) and the buttons Rebuild (100,454), Show Repaint Zones (250,454) and
# Widget Editor (400,454). The selection's translucent fill over the button's on face is 33CC00.
QUARTONYX_DATA_ROOT="$dir/data" XDG_DATA_HOME="$dir/user" "$host" "$copy" editor before.png expect-pixel 60,40=404040 \
  click 350,80 key shift+d window Debug_Tool_Window editor debug-window.png window editor \
  click 60,40 expect-pixel 60,40=00FF00 expect-pixel 21,30=00FF00 \
  hold alt click 60,40 release alt expect-pixel 21,30=FF0000 expect-pixel 60,40=33CC00 \
  editor selected.png \
  hold shift drag 60,40 30,0 release shift expect-pixel 50,30=FF0000 expect-pixel 30,30=101010 \
  window Debug_Tool_Window key right window editor expect-pixel 50,30=101010 expect-pixel 53,30=FF0000 \
  window Debug_Tool_Window click 200,60 key ctrl+a type 5+5 key return \
  window editor expect-pixel 11,30=FF0000 expect-pixel 15,30=33CC00 \
  window Debug_Tool_Window click 200,60 key ctrl+a type abc key return \
  expect-file-line plugin.log 'Component Mover: x: .*abc' editor mover-error.png \
  window editor expect-pixel 11,30=FF0000 \
  hold alt click 180,50 release alt expect-pixel 152,22=FF0000 \
  window Debug_Tool_Window click 200,350 key ctrl+a type CutOff key return \
  window editor hold alt click 280,50 release alt expect-pixel 252,22=FF0000 \
  window Debug_Tool_Window click 250,454 window editor mark-screen click 60,40 \
  expect-changed 20,20,80,40 expect-not-pixel 60,40=404040 editor repaint-zones.png \
  window Debug_Tool_Window click 250,454 window editor expect-pixel 60,40=404040 \
  hold alt click 280,50 release alt expect-pixel 252,22=101010 \
  expect-pixel 15,30=404040 window Debug_Tool_Window click 100,454 \
  window editor expect-pixel 15,30=101010 expect-pixel 21,30=404040 \
  window Debug_Tool_Window editor debug-window-after-rebuild.png window editor \
  close-editor
grep -q "Component Mover: title=Toggle x=20 y=20 w=80 h=40" plugin.log || fail "the mover did not show the button"
grep -q "Component Mover: x: .*abc" plugin.log || fail "the typing error was not shown"
grep -q "Component Param Editor: param=Steiner.Cutoff val=[0-9]\.[0-9]\{4\} display_name=" plugin.log \
  || fail "the parameter editor did not show the knob's parameter"
grep -q "Component Param Editor: param=Steiner.Cutoff val=.* display_name=CutOff" plugin.log \
  || fail "the typed display name did not come back with the other knob"

# The widget editor (1000 x 700, centred on the 1280 x 1024 display). Window pixels: the catalog's
# tiles (220 px squares in cells of 240 from (20,50), four to a row: the category "knobs-sliders"
# is the fifth, at (30,300)); its buttons Back (80,671), Previous (790,671) and Next (920,671),
# their faces 2E2E36 at (40,662), (740,662) and (870,662) when shown; the advanced panel's element
# text box (740,207; the first click after the selection in the editor only brings the window
# the keys) and its Save button (930,56).
cp "$layout" "$dir/layout-before.xml"
: > plugin.log
QUARTONYX_DATA_ROOT="$dir/data" XDG_DATA_HOME="$dir/user" "$host" "$copy" editor before-widget-editor.png \
  click 350,80 key shift+d window Debug_Tool_Window click 400,454 \
  window Widget_Editor editor widget-editor-catalog.png \
  expect-not-pixel 40,310=1B1B20 expect-pixel 740,662=1B1B20 expect-pixel 870,662=1B1B20 \
  click 140,410 expect-pixel 870,662=2E2E36 expect-pixel 740,662=1B1B20 expect-not-pixel 760,310=1B1B20 \
  editor widget-editor-category.png \
  click 920,671 expect-not-pixel 40,70=1B1B20 expect-pixel 290,70=1B1B20 \
  expect-pixel 740,662=2E2E36 expect-pixel 870,662=1B1B20 \
  click 790,671 expect-pixel 740,662=1B1B20 expect-pixel 870,662=2E2E36 \
  click 140,170 expect-file-line plugin.log 'Widget preview: TplCutoff 90x90' editor widget-editor-template.png \
  window editor hold alt click 180,50 release alt \
  expect-file-line plugin.log "Widget editor: KnobA found in $(basename "$layout") with 2 styles" \
  window Widget_Editor editor widget-editor-inspect.png click 740,300 click 740,207 key ctrl+a \
  type '<softknob title="KnobA" param="Steiner_Cutoff" predefined-style="PanelKnob" x="150" y="20" w="90"/>' \
  key return expect-file-line plugin.log 'Widget preview: KnobA 90x60' editor widget-editor-edited.png \
  click 930,56 expect-file-line plugin.log "Widget editor: Saved in $(basename "$layout")" \
  window editor expect-pixel 152,22=FF0000 close-editor
grep -q "Widget preview: TplCutoff 90x90" plugin.log || fail "the template was not previewed"
grep -q "Widget editor: KnobA found in $(basename "$layout") with 2 styles" plugin.log \
  || fail "the knob's element and style chain were not found"
grep -q "Widget preview: KnobA 60x60" plugin.log || fail "the knob was not previewed"
grep -q "Widget preview: KnobA 90x60" plugin.log || fail "the edited width was not previewed"
grep -q "Widget editor: Saved in $(basename "$layout")" plugin.log || fail "the element was not saved"
grep -q '<softknob title="KnobA" param="Steiner_Cutoff" predefined-style="PanelKnob" x="150" y="20" w="90"/>' \
  "$layout" || fail "the saved element is not in the layout"
diff <(grep -v 'title="KnobA"' "$dir/layout-before.xml") <(grep -v 'title="KnobA"' "$layout") \
  || fail "the save changed more than the element"
