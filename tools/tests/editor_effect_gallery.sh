#!/bin/bash
# The effect screens the product has no parameters for, in a gallery: a copy of the product bundle
# whose parameters add fixture parameters (kept in the editor, not sent to the synthesizer) and
# whose layout shows the comb, phaser, state-variable, surgical and two-type filter screens, an
# X/Y pad with its pin, the vocal filter's round control and the distortion and reverb screens. The host drives them with clicks, drags and parameter changes.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3/effect_gallery"
name="$(basename "$bundle" .vst3)"
copy="$work/$(basename "$bundle")"
resources="$copy/Contents/Resources"
rm -rf "$work"
mkdir -p "$work"
cp -r "$bundle" "$copy"
params=""
add() { params="$params\n    <param name=\"$1\" display_name=\"$1\" $2 transmittedtoprocessor=\"0\"/>"; }
add_list() { params="$params\n    <param name=\"$1\" display_name=\"$1\" default_item=\"$2\" transmittedtoprocessor=\"0\"><item_list name=\"$3\"/></param>"; }
add Fx_Cutoff 'mapping="Exp(6.9)" mapping-min="20" mapping-max="20000" defaultvalnorm="0.5"'
add Fx_Resonance 'defaultvalnorm="0.3"'
add Fx_CombFreq 'mapping-min="20" mapping-max="2000" defaultvalmapped="200"'
add Fx_CombGain 'defaultvalnorm="0.7"'
add_list Fx_CombFeedFwd 1 FilterRouting
add_list Fx_PhaserOrder 1 FilterRouting
add Fx_SemMode 'defaultvalnorm="0.5"'
add_list Fx_SurgeonMode 2 SteinerModes
add Fx_SurgeonWidth 'defaultvalnorm="0.5"'
add_list Fx_MS20Type 1 SteinerModes
add Fx_Drive 'defaultvalnorm="0.5"'
add Fx_RoomSize 'defaultvalnorm="1"'
add Fx_RoomFill 'defaultvalnorm="1"'
add Vocal_X 'defaultvalnorm="0.5"'
add Vocal_Y 'defaultvalnorm="0.5"'
add Pad_X 'defaultvalnorm="0.2"'
add Pad_Y 'defaultvalnorm="0.2"'
sed -i -e "/<param name=\"Morph\"/a\\${params#\\n}" "$resources/$name.xml"
cat > "$resources/${name}_gui.xml" <<'XML'
<rootnode>
  <predefined-styles>
    <predefined-style title="Screen" w="300" h="150" bg-color="#202020" fg-color="#00FF00"/>
  </predefined-styles>
  <components x="0" y="0" w="600" h="700" bg-color="#00000000">
    <opengl-smartcomponent title="Background" x="0" y="0" w="600" h="700" bg-color="#101010">
    <filterscreen_comb title="Comb" predefined-style="Screen" x="0" y="0">
      <multiple_params title="Freq" param="Fx_CombFreq"/><multiple_params title="Gain" param="Fx_CombGain"/>
      <multiple_params title="FeedFwd" param="Fx_CombFeedFwd"/>
    </filterscreen_comb>
    <filterscreen_phaser title="Phaser" predefined-style="Screen" x="300" y="0">
      <multiple_params title="Cutoff" param="Fx_Cutoff"/><multiple_params title="Order" param="Fx_PhaserOrder"/>
    </filterscreen_phaser>
    <filterscreen_sem title="Morph Filter" predefined-style="Screen" x="0" y="150">
      <multiple_params title="Cutoff" param="Fx_Cutoff"/><multiple_params title="Resonance" param="Fx_Resonance"/>
      <multiple_params title="Mode" param="Fx_SemMode"/>
    </filterscreen_sem>
    <filterscreen_surgeon title="Surgeon" predefined-style="Screen" x="300" y="150" draw-glow="1">
      <multiple_params title="Cutoff" param="Fx_Cutoff"/><multiple_params title="Mode" param="Fx_SurgeonMode"/>
      <multiple_params title="Width" param="Fx_SurgeonWidth"/>
    </filterscreen_surgeon>
    <filterscreen_ms20 title="MS20" predefined-style="Screen" x="0" y="300">
      <multiple_params title="Cutoff" param="Fx_Cutoff"/><multiple_params title="Resonance" param="Fx_Resonance"/>
      <multiple_params title="Type" param="Fx_MS20Type"/>
    </filterscreen_ms20>
    <xypad title="Pad" x="350" y="300" w="200" h="200" bg-color="#303030">
      <multiple_params title="XYPad X" param="Pad_X"/><multiple_params title="XYPad Y" param="Pad_Y"/>
      <smartcomponent title="Pad Pin" x="0" y="0" w="20" h="20" bg-color="#FFFFFF">
        <smartcomponent title="Pad Pin Hover" x="4" y="4" w="12" h="12" bg-color="#FF0000" hide="1"/>
      </smartcomponent>
    </xypad>
    <distortion-screen title="Distortion" param="Fx_Drive" x="0" y="500" w="300" h="100" bg-color="#202020" fg-color="#00FF00"/>
    <reverb-screen title="Reverb" x="320" y="500" w="260" h="100" color="#FFFF00">
      <multiple_params param="Fx_RoomSize"/><multiple_params param="Fx_RoomFill"/>
    </reverb-screen>
    <vocalfilter title="Vocal" x="0" y="600" w="100" h="100" fg-color="#FFFFFF">
      <multiple_params param="Vocal_X"/><multiple_params param="Vocal_Y"/>
    </vocalfilter>
    </opengl-smartcomponent>
  </components>
</rootnode>
XML
cd "$work"
# The two-type screen (x 0 to 300, y 300 to 450, 20 Hz to 20 kHz, -80 to +60 dB): its low-pass
# runs flat along the 0 dB row (y 364) at 25 Hz (x 10), filled below; type 2 draws nothing.
"$host" "$copy" editor gallery-open.png wait 500 expect-pixel 10,364=00FF00 expect-not-pixel 10,380=101010 \
  set Fx_MS20Type=0.6 expect-pixel 10,380=101010 expect-not-pixel 10,364=00FF00 editor gallery-ms20-off.png close-editor
# The surgical band-reject (x 300 to 600, y 150 to 300): a vertical drag widens it, one gesture on
# its width (the horizontal axis has no cutoff control: the cutoff itself).
"$host" "$copy" editor surgeon-start.png count-edits drag 450,260 0,-120 \
  expect-between Fx_SurgeonWidth=0.6:0.7 expect-edits 2 - 2 editor surgeon-wider.png close-editor
# The X/Y pad (x 350 to 550, y 300 to 500, a 20-pixel pin): a press at its centre writes X = Y =
# 0.5 in one gesture and puts the pin under the pointer; a drag to the top-left corner 0 and 1.
"$host" "$copy" editor pad-start.png count-edits click 450,400 \
  expect-between Pad_X=0.49:0.51 expect-between Pad_Y=0.49:0.51 expect-edits 2 - 2 expect-pixel 441,391=FFFFFF \
  drag 450,400 -150,-150 expect-between Pad_X=0:0.001 expect-between Pad_Y=0.999:1 editor pad-corner.png close-editor
# The distortion screen (x 0 to 300, y 500 to 600, margin 3): the curve crosses the centre (150,
# 551) in the gap between the four panels; at half drive (2.6) it passes (250, 506), which a drive
# of 1 leaves to the top-right panel.
"$host" "$copy" editor distortion-start.png expect-pixel 150,551=00FF00 expect-pixel 150,520=101010 \
  expect-pixel 100,520=202020 expect-pixel 250,506=00FF00 set Fx_Drive=0 expect-pixel 250,506=202020 \
  editor distortion-soft.png close-editor
# The reverb room (x 320 to 580, y 500 to 600) at full size and fill: its inside is the room's
# yellow at half opacity over the background; with no fill only the outline stays.
"$host" "$copy" editor reverb-full.png expect-pixel 450,560=888808 set Fx_RoomFill=0 expect-pixel 450,560=101010 \
  editor reverb-empty.png close-editor
# The vocal filter's round control (x 0 to 100, y 600 to 700): a drag from its centre far to the
# right pins the dot on the circle's right edge, one gesture on both parameters.
"$host" "$copy" editor vocal-start.png count-edits drag 50,650 300,0 \
  expect-between Vocal_X=0.99:1 expect-between Vocal_Y=0.49:0.51 expect-edits 2 - 2 editor vocal-right.png close-editor
