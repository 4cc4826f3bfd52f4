#!/bin/bash
# The envelope and curve editors the product has no parameters for, in a gallery: a copy of the
# product bundle with a layout of its own and the editors' fixture parameters added to its
# parameter XML, opened in the test host and used as a user would:
# - a click in the "multisegment" adds a point (the count and the times of the points from it on
#   written); a ctrl-click on the point removes it; a ctrl-drag moves it a quarter as far and keeps
#   it;
# - the loop pins stop at their ends (the end before the last point, the start below the end);
# - a drawing sweep over three columns makes four points a column;
# (The product records no single edit in its undo history, its edits reaching the synthesizer at
# once: the undo steps of an addition and of a sweep are checked by the library's tests.)
# - a note parameter set by the host lights its marker in the note curve editor;
# - a click and a drag in the velocity curve write x and y as multiples of 1/127;
# - a pencil stroke in the curve editor, then its Undo and Redo buttons, give the curves back.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
name=$(basename "$bundle" .vst3)
copy="$work/envelope-gallery/$(basename "$bundle")"
rm -rf "$work/envelope-gallery"
mkdir -p "$work/envelope-gallery"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
params="$copy/Contents/Resources/$name.xml"
fragments="$work/envelope-gallery/fragments"
mkdir -p "$fragments"

# ---- Fixture parameters: host-visible values (vst) and the data blocks (internal) ----
param() { # name, display name, default (normalised), then extra attributes
  printf '      <param name="%s" display_name="%s" defaultvalnorm="%s" transmittedtoprocessor="0" midiassignable="0" %s/>\n' \
    "$1" "$2" "$3" "${4:-}"
}
listed() { # name, display name, default item, item list
  printf '      <param name="%s" display_name="%s" default_item="%s" transmittedtoprocessor="0" midiassignable="0"><item_list name="%s"/></param>\n' \
    "$1" "$2" "$3" "$4"
}
points() { # prefix, point count: times, levels (first point at 0, the others at the end) and curves
  local prefix="$1" n="$2" i
  for ((i = 1; i <= n; i++)); do
    param "${prefix}_T$i" "$prefix T$i" "$([ "$i" = 1 ] && echo 0 || echo 1)"
    param "${prefix}_L$i" "$prefix L$i" 0.5
  done
  for ((i = 1; i < n; i++)); do param "${prefix}_C$i" "$prefix C$i" 0.5; done
}
{
  echo '  <item_list name="GalleryCount8"><item text="" from="1" to="8"/></item_list>'
  echo '  <item_list name="GalleryCount6"><item text="" from="1" to="6"/></item_list>'
  echo '  <item_list name="GalleryCount16"><item text="" from="1" to="16"/></item_list>'
  echo '  <item_list name="GalleryVelocityCount"><item text="" from="0" to="8"/></item_list>'
  echo '  <item_list name="GalleryTools"><item text="None"/><item text="Flat"/><item text="Rise"/><item text="Fall"/></item_list>'
} > "$fragments/lists.xml"
{
  echo '    <block name="" group_name="Gallery">'
  points Mseg 8
  listed Mseg_Count "Mseg Count" 1 GalleryCount8
  points Loop 6
  param Loop_T2 x 0 >/dev/null
  listed Loop_Count "Loop Count" 3 GalleryCount6
  listed Loop_Start "Loop Start" 0 GalleryCount6
  listed Loop_Sustain "Loop Sustain" 1 GalleryCount6
  param Loop_Display "Loop Display" 1
  points Draw 16
  listed Draw_Count "Draw Count" 1 GalleryCount16
  param Draw_Snap "Draw Snap" 0
  listed Draw_Tool "Draw Tool" 0 GalleryTools
  for ((n = 0; n < 128; n++)); do param "Note$n" "Note $n" 0; done
  listed Vel_Count "Vel Count" 2 GalleryVelocityCount
  for ((k = 0; k < 8; k++)); do
    param "Vel_X$k" "Vel X$k" "$([ "$k" = 0 ] && echo 0 || echo 1)"
    param "Vel_Y$k" "Vel Y$k" "$([ "$k" = 0 ] && echo 0 || echo 1)"
  done
  param Curve_Tracking "Curve Tracking" 0
  for ((i = 0; i < 11; i++)); do param "Env_E$i" "Env E$i" 0.25; done
  param Env_E10 x 0 >/dev/null
  for ((i = 0; i < 10; i++)); do param "Mix_P$i" "Mix P$i" "0.$((2 + i % 6))"; done
  param Mod_Start "Mod Start" 0.2
  param Mod_CX "Mod CX" 0.6
  param Mod_CY "Mod CY" 0.8
  param Mod_End "Mod End" 0.9
  echo '    </block>'
} > "$fragments/vst.xml"
{
  echo '    <block name="" group_name="Gallery">'
  echo '      <param name="Notes_Block" datasize="384" transmittedtoprocessor="0"/>'
  echo '      <param name="Notes_Table" datasize="512" transmittedtoprocessor="0"/>'
  echo '      <param name="Curve_Samples" datasize="1024" transmittedtoprocessor="0"/>'
  echo '      <param name="Curve_Remanence" datasize="512" transmittedtoprocessor="0"/>'
  echo '    </block>'
} > "$fragments/internal.xml"
# The loop's points spread over the editor (a third each) and the envelope editor's mode at 0.
sed -i 's|<param name="Loop_T2" display_name="Loop T2" defaultvalnorm="1"|<param name="Loop_T2" display_name="Loop T2" defaultvalnorm="0.333"|;
        s|<param name="Loop_T3" display_name="Loop T3" defaultvalnorm="1"|<param name="Loop_T3" display_name="Loop T3" defaultvalnorm="0.666"|;
        s|<param name="Env_E10" display_name="Env E10" defaultvalnorm="0.25"|<param name="Env_E10" display_name="Env E10" defaultvalnorm="0"|' \
  "$fragments/vst.xml"
# The gallery's host parameters come first among the automatable ones (before every read-only one).
awk -v lists="$fragments/lists.xml" -v vst="$fragments/vst.xml" -v internal="$fragments/internal.xml" '
  /^[[:space:]]*<vst>/ { while ((getline line < lists) > 0) print line; print; while ((getline line < vst) > 0) print line; next }
  /^[[:space:]]*<\/internal>/ { while ((getline line < internal) > 0) print line }
  { print }' "$params" > "$params.new"
mv "$params.new" "$params"
grep -q 'name="Curve_Remanence"' "$params"

# ---- The gallery layout ----
titled() { # prefix, point count, then named roles as "param:title"
  local prefix="$1" n="$2" i
  shift 2
  for ((i = 1; i <= n; i++)); do
    printf '<multiple_params param="%s_T%d" title="t%d"/><multiple_params param="%s_L%d" title="l%d"/>' "$prefix" "$i" "$i" "$prefix" "$i" "$i"
  done
  for ((i = 1; i < n; i++)); do printf '<multiple_params param="%s_C%d" title="c%d"/>' "$prefix" "$i" "$i"; done
  for role in "$@"; do printf '<multiple_params param="%s" title="%s"/>' "${role%%:*}" "${role#*:}"; done
}
notes=$(for ((n = 0; n < 128; n++)); do printf '<multiple_params param="Note%d"/>' "$n"; done)
velocities=$(for ((k = 0; k < 8; k++)); do printf '<multiple_params param="Vel_X%d"/><multiple_params param="Vel_Y%d"/>' "$k" "$k"; done)
envelope=$(for ((i = 0; i < 11; i++)); do printf '<multiple_params param="Env_E%d"/>' "$i"; done)
mixer=$(for ((i = 0; i < 10; i++)); do printf '<multiple_params param="Mix_P%d"/>' "$i"; done)
cat > "$copy/Contents/Resources/${name}_gui.xml" <<XML
<rootnode>
  <predefined-styles>
    <predefined-style title="GalleryMseg" segment-color="#FF40C0FF" widgets-scale="0.4" bg-color="#000000" draw-glow="0"
                      draw-alpha="0" pt-color="#FFFFFFFF" pt-fill="1"/>
    <predefined-style title="GalleryButton" w="60" h="24" monostable="1" bg-color="#404040" text-color="#FFFFFF" fontsize="11"/>
  </predefined-styles>
  <components x="0" y="0" w="1000" h="600" bg-color="#101010">
    <multisegment title="Mseg" predefined-style="GalleryMseg" x="10" y="10" w="400" h="150" max-points="8">
      $(titled Mseg 8 Mseg_Count:EnvelopLastActivePointIndex)
    </multisegment>
    <loopablemultisegment title="Loop" predefined-style="GalleryMseg" x="10" y="170" w="400" h="150" max-points="6"
                          pin-color="#FFFFFFFF" loop-color="#40FF0000">
      $(titled Loop 6 Loop_Count:EnvelopLastActivePointIndex "Loop_Start:Loop Start" "Loop_Sustain:Sustain Point" "Loop_Display:Display Sust Point")
    </loopablemultisegment>
    <regen-drawing_multisegment title="Draw" predefined-style="GalleryMseg" x="10" y="330" w="400" h="150" max-points="16"
                                grid-size="8">
      $(titled Draw 16 Draw_Count:EnvelopLastActivePointIndex "Draw_Snap:Snap To Grid" "Draw_Tool:Drawing Tool")
    </regen-drawing_multisegment>
    <notecurveeditor title="Notes" x="420" y="60" w="381" h="150" bg-color="#000000" segment-color="#FFFF0000" draw-alpha="0"
                     draw-glow="0" max-points="32" widgets-scale="0.4" text-color="#808080">
      $notes<multiple_params param="Notes_Block"/><multiple_params param="Notes_Table"/>
    </notecurveeditor>
    <velocitycurveeditor title="Vel" x="420" y="220" w="254" h="127" bg-color="#000000" fg-color="#FFFFFFFF">
      $notes<multiple_params param="Vel_Count"/>$velocities
    </velocitycurveeditor>
    <curve-editor title="Curve" x="420" y="360" w="256" h="100" bg-color="#000000" color="#FF00FF00" glow-size="0.1"
                  alpha-value="0">
      <multiple_params param="Curve_Samples" title="Curve"/><multiple_params param="Curve_Remanence" title="Remanence"/>
      <multiple_params param="Curve_Tracking" title="Tracking"/>
    </curve-editor>
    <button title="Pencil" predefined-style="GalleryButton" x="690" y="360" text="Pencil"/>
    <button title="CurveUndo" predefined-style="GalleryButton" x="690" y="392" text="Undo"/>
    <button title="CurveRedo" predefined-style="GalleryButton" x="690" y="424" text="Redo"/>
    <curve-small-view title="CurveView" x="420" y="470" w="256" h="60" bg-color="#000000" color="#FF00FF00">
      <multiple_params param="Curve_Samples" title="Curve"/>
    </curve-small-view>
    <basiccurveeditor title="Basic" x="420" y="540" w="256" h="55" bg-color="#000000" fg-color="#FF40C0FF"/>
    <envelopeeditor title="EnvEditor" x="820" y="60" w="170" h="100" bg-color="#000000" line-color="#FFE8A33D">$envelope</envelopeeditor>
    <envelopemixer title="Mixer" x="820" y="170" w="170" h="170" bg-color="#000000" line-color="#FF808080"
                   hl-line-color="#FFE8A33D" img-path="images/envelopemixer/point">$mixer</envelopemixer>
    <modulation-curve title="ModCurve" x="820" y="350" w="170" h="110" background-color="#000000" line-color="#FF40C0FF"
                      arrow-color="#FF808080">
      <multiple_params param="Mod_Start"/><multiple_params param="Mod_CX"/><multiple_params param="Mod_CY"/><multiple_params param="Mod_End"/>
    </modulation-curve>
  </components>
  <actions>
    <connect src="Pencil" signal="MouseDownVoid" dest="Curve" slot="SetActive(0)"/>
    <connect src="CurveUndo" signal="MouseDownVoid" dest="Curve" slot="Undo"/>
    <connect src="CurveRedo" signal="MouseDownVoid" dest="Curve" slot="Redo"/>
  </actions>
</rootnode>
XML
cd "$work/envelope-gallery"
# Window pixels: the multisegment at (10, 10) 400 x 150 (a click at (110, 85) adds a point at time
# 0.25, away from the bend handle in the middle). The loop at (10, 170): four points a third apart,
# its pins 10 px (0.07 of 150) at the top, the end pin ending on point 1 (x 143), the start pin
# starting on point 0 (x 10). The drawing editor at (10, 330), eight columns of 50 px, tool 1 the
# flat step: a sweep from x 110 to 200 draws columns 2, 3 and 4, four points each beside the two
# ends (count 10 of 16: 9/15). The note curve at (420, 60), 381 px for 127 notes: note 60's
# marker on its octave line (x 600), 3 px right of it (x 603) full red over black while lit (the
# first eight of the twenty 60 ms ticks it fades out in). The fade goes through its darker shades
# one tick each: a wait for one of them may see only the frames before and after it. The
# velocity curve at (420, 220), 254 x 127: its middle (547, 283) is 64/127 both ways (0.503937),
# 20 px further right 74/127 (0.582677). The curve editor at (420, 360), 256 x 100: the flat
# curve's line at y 410, a stroke at y 380 sets the samples to 0.6 (its line at y 380).
"$host" "$copy" editor gallery-open.png \
  expect Mseg_Count=0.142857 \
  click 110,85 expect Mseg_Count=0.285714 expect-between Mseg_T2=0.24:0.26 expect Mseg_T3=1 \
  ctrl-click 110,85 expect Mseg_Count=0.142857 expect Mseg_T2=1 \
  click 110,85 expect Mseg_Count=0.285714 ctrl-drag 110,85 40,0 expect Mseg_Count=0.285714 \
  expect-between Mseg_T2=0.272:0.278 \
  drag 138,175 400,0 expect Loop_Sustain=0.4 drag 15,175 400,0 expect Loop_Start=0.2 \
  editor gallery-loop.png \
  set Draw_Tool=0.34 sync drag 120,390 90,0 expect Draw_Count=0.6 editor gallery-drawn.png \
  expect-pixel 603,200=000000 set Note_60=1 expect-pixel 603,200=FF0000 \
  click 547,283 expect Vel_Count=0.375 expect Vel_X1=0.503937 expect Vel_Y1=0.503937 \
  drag 547,283 20,0 expect Vel_X1=0.582677 expect Vel_Y1=0.503937 \
  expect-pixel 490,410=00FF00 drag 440,380 100,0 expect-pixel 490,380=00FF00 expect-pixel 490,410=000000 \
  editor gallery-pencil.png \
  click 720,404 expect-pixel 490,410=00FF00 expect-pixel 490,380=000000 \
  click 720,436 expect-pixel 490,380=00FF00 expect-pixel 490,410=000000 \
  editor gallery-done.png close-editor
