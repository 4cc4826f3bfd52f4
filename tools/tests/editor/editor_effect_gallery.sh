#!/bin/bash
# The effect screens the product has no parameters for, in a gallery: a copy of the product bundle
# whose parameters add fixture parameters (kept in the editor, not sent to the synthesizer) and
# whose layout shows the comb, phaser, state-variable, surgical and two-type filter screens, an
# X/Y pad with its pin, the vocal filter's round control, the distortion and reverb screens and the
# parametric equaliser; beside them the pedal board with its cables, the stomp row, the module
# manager, the multi-band equaliser, the voice indicators and the dispersion panel. The host
# drives them with clicks, drags and parameter changes.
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
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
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
# The parametric equaliser: every section on at 0 dB, its peaks at 0.3, 0.5 and 0.6, its high
# shelf at 0.85 (low shelf, peaks: frequency, gain, Q, on; high shelf).
eq=(0 0.5 1  0.3 0.5 0.5 1  0.5 0.5 0.5 1  0.6 0.5 0.5 1  0.85 0.5 1)
eq_params=""
for i in "${!eq[@]}"; do
  add "EQ_$((i + 1))" "defaultvalnorm=\"${eq[$i]}\""
  eq_params="$eq_params<multiple_params param=\"EQ_$((i + 1))\"/>"
done
# The pedal board: routing, a pedal of three and three slots of four effects; the stomp row's two
# slots and its loading brackets; two module positions over three modules; the multi-band
# equaliser's edited band and its peak and high shelf; the voice indicators' voice.
add_list Pd_Routing 1 OffOn
add_list Pd_Pedal 1 Timbralities
add_list Pd_Slot1 1 SteinerModes
add_list Pd_Slot2 0 SteinerModes
add_list Pd_Slot3 3 SteinerModes
add_list St_Slot1 1 SteinerModes
add_list St_Slot2 3 SteinerModes
add St_Start 'defaultvalnorm="0"'
add St_Stop 'defaultvalnorm="0"'
add_list Md_Pos1 1 Timbralities
add_list Md_Pos2 2 Timbralities
add_list Mb_Edited 0 FilterRouting
add Mb_Freq 'defaultvalnorm="0.5"'
add Mb_Gain 'defaultvalnorm="0.3"'
add Mb_Q 'defaultvalnorm="0.5"'
add Mb_HFreq 'defaultvalnorm="0.8"'
add Mb_HGain 'defaultvalnorm="0.5"'
add Vm_Voice 'defaultvalnorm="0"'
add_list Ds_Sel 0 FilterRouting
sed -i -e "/<param \\([^>]* \\)\\?name=\"Morph\"/a\\${params#\\n}" "$resources/$name.xml"
# The dispersion sets: data blocks of four floats (internal parameters).
data='    <param name="Ds_Pitch" display_name="Ds_Pitch" datasize="16" datainittype="float" datainitval="0.25" transmittedtoprocessor="0"/>\n    <param name="Ds_Cutoff" display_name="Ds_Cutoff" datasize="16" datainittype="float" datainitval="-0.25" transmittedtoprocessor="0"/>'
sed -i -e "/^  <internal>/a\\$data" "$resources/$name.xml"
mkdir -p "$resources/images/gallery"
cp "$(dirname "$0")"/../data/pedals/*.png "$resources/images/gallery/"
cat > "$resources/${name}_gui.xml" <<'XML'
<rootnode>
  <predefined-styles>
    <predefined-style title="Screen" w="300" h="150" bg-color="#202020" fg-color="#00FF00"/>
  </predefined-styles>
  <components x="0" y="0" w="1250" h="910" bg-color="#00000000">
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
    <param-eq title="Param EQ" x="150" y="600" w="301" h="100" color="#FF00FF" bg-color="#000000">EQ_PARAMS</param-eq>
    </opengl-smartcomponent>
    <effect-pedals title="Board" x="620" y="0" w="500" h="150" bg-color="#182018" nb-slots="4" slot-width="100"
        cable-in-img-path="images/gallery/cable_in" cable-out-img-path="images/gallery/cable_out" cable-direct-out-img-path="images/gallery/cable_direct"
        cable-link-img-path="images/gallery/cable_link" cable-nostomp-img-path="images/gallery/cable_nostomp" cable-nostomp-direct-img-path="images/gallery/cable_nostomp_direct">
      <multiple_params param="Pd_Routing"/><multiple_params param="Pd_Pedal"/>
      <multiple_params param="Pd_Slot1"/><multiple_params param="Pd_Slot2"/><multiple_params param="Pd_Slot3"/>
      <smartcomponent title="Pedal Off" x="10" y="40" w="80" h="80" bg-color="#303030"/>
      <smartcomponent title="Pedal Wah" x="10" y="40" w="80" h="80" bg-color="#FF0000"/>
      <smartcomponent title="Pedal Fuzz" x="10" y="40" w="80" h="80" bg-color="#0000FF"/>
      <smartcomponent title="Effect Empty" x="0" y="40" w="80" h="80" bg-color="#202020"/>
      <smartcomponent title="Effect Chorus" x="0" y="40" w="80" h="80" bg-color="#00C000"/>
      <smartcomponent title="Effect Delay" x="0" y="40" w="80" h="80" bg-color="#C0C000"/>
      <smartcomponent title="Effect Reverb" x="0" y="40" w="80" h="80" bg-color="#C000C0"/>
    </effect-pedals>
    <stomps title="Stomps" x="620" y="160" w="400" h="100" bg-color="#181818" nb-effects="2" empty-index="0">
      <multiple_params title="S1" param="St_Slot1"/><multiple_params title="S2" param="St_Slot2"/>
      <multiple_params title="Start Loading Stomps" param="St_Start"/><multiple_params title="Stop Loading Stomps" param="St_Stop"/>
      <smartcomponent title="Effect None 1" x="0" y="0" w="180" h="100" bg-color="#202020"/>
      <smartcomponent title="Effect Chorus 1" x="0" y="0" w="180" h="100" bg-color="#00C000"/>
      <smartcomponent title="Effect Delay 1" x="0" y="0" w="180" h="100" bg-color="#C0C000"/>
      <smartcomponent title="Effect Reverb 1" x="0" y="0" w="180" h="100" bg-color="#C000C0"/>
      <smartcomponent title="Effect None 2" x="200" y="0" w="180" h="100" bg-color="#202020"/>
      <smartcomponent title="Effect Chorus 2" x="200" y="0" w="180" h="100" bg-color="#00C000"/>
      <smartcomponent title="Effect Delay 2" x="200" y="0" w="180" h="100" bg-color="#C0C000"/>
      <smartcomponent title="Effect Reverb 2" x="200" y="0" w="180" h="100" bg-color="#C000C0"/>
    </stomps>
    <modulemanager title="Modules" x="620" y="270" w="300" h="80" bg-color="#181818" empty-index="0">
      <multiple_params param="Md_Pos1"/><multiple_params param="Md_Pos2"/>
      <smartcomponent title="Module Blank" x="0" y="0" w="140" h="80" bg-color="#202020"/>
      <smartcomponent title="Module A" x="0" y="0" w="140" h="80" bg-color="#FF4000"/>
      <smartcomponent title="Module B" x="0" y="0" w="140" h="80" bg-color="#0080FF"/>
    </modulemanager>
    <multibandeq title="MultiBand" x="620" y="360" w="400" h="150" bg-color="#000000" fg-color="#00FFFF" grid-color="#40FFFFFF">
      <multiple_params title="EditedBand" param="Mb_Edited"/>
      <band type="Peak" default-freq-mapping="1" default-gain-mapping="1" default-q-mapping="1">
        <multiple_params title="Freq" param="Mb_Freq"/><multiple_params title="Gain" param="Mb_Gain"/><multiple_params title="Q" param="Mb_Q"/>
      </band>
      <band type="HiShelf" default-freq-mapping="1" default-gain-mapping="1">
        <multiple_params title="Freq" param="Mb_HFreq"/><multiple_params title="Gain" param="Mb_HGain"/>
      </band>
    </multibandeq>
    <voicemodulator title="Voices" x="620" y="520" w="200" h="30" param="Vm_Voice" active-color="#FF0000">
      <smartcomponent title="Voice 0" x="0" y="0" w="40" h="30" fg-color="#404040"/>
      <smartcomponent title="Voice 1" x="50" y="0" w="40" h="30" fg-color="#404040"/>
      <smartcomponent title="Voice 2" x="100" y="0" w="40" h="30" fg-color="#404040"/>
      <smartcomponent title="Voice 3" x="150" y="0" w="40" h="30" fg-color="#404040"/>
    </voicemodulator>
    <dispersion_panel title="Dispersion" x="0" y="710" w="700" h="200" bg-color="#101010" nb-voices="4">
      <multiple_params title="Dispersion_ParameterSelection" param="Ds_Sel"/>
      <multiple_params title="Pitch" param="Ds_Pitch"/><multiple_params title="Cutoff" param="Ds_Cutoff"/>
    </dispersion_panel>
    <message-popup title="MessagePopup" x="425" y="395" w="400" h="120" bg-color="#3050A0" hide="1">
      <smartcomponent title="MessagePopup Title" x="16" y="10" w="368" h="22" text="Info" text-color="#FFFFFF" fontsize="14"/>
      <smartcomponent title="MessagePopup Message" x="16" y="38" w="368" h="36" text-color="#FFFFFF" fontsize="11" text-multiline="1"/>
      <button title="MessagePopup Buttons 1" x="296" y="84" w="88" h="26" monostable="1" text="Ok" bg-color="#202020" text-color="#FFFFFF"/>
      <button title="MessagePopup Buttons 2" x="200" y="84" w="88" h="26" monostable="1" bg-color="#202020" hide="1"/>
    </message-popup>
  </components>
</rootnode>
XML
sed -i -e "s|EQ_PARAMS|$eq_params|" "$resources/${name}_gui.xml"
cd "$work"
# The two-type screen (x 0 to 300, y 300 to 450, 20 Hz to 20 kHz, -80 to +60 dB): its low-pass
# runs flat along the 0 dB row (y 364) at 25 Hz (x 10), filled below; type 2 draws nothing.
"$host" "$copy" editor gallery-open.png expect-pixel 10,364=00FF00 expect-not-pixel 10,380=101010 \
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
# The parametric equaliser (x 150 to 451, y 600 to 700, the 0 dB row at y 650): flat at first; a
# drag of section 2 (2018 Hz, x 357) to the top edge writes its gain 1 in one gesture on its
# frequency and gain, and the curve rises 20 dB there (33 rows); a double click writes 0.5 again.
"$host" "$copy" editor eq-flat.png expect-pixel 250,650=FF00FF expect-not-pixel 357,620=FF00FF count-edits \
  drag 357,650 0,-80 expect-between EQ_9=0.999:1 expect-between EQ_8=0.49:0.51 expect-edits 2 - 2 \
  expect-pixel 357,619=FF00FF expect-pixel 250,650=FF00FF editor eq-raised.png \
  double-click 357,601 expect-between EQ_9=0.499:0.501 expect-pixel 357,650=FF00FF close-editor
# The pedal board (x 620 to 1120, y 0 to 150; slots 100 pixels wide): the Wah pedal, Chorus in
# slot 1 and Reverb in slot 3 make the chain 0, 1, 3: the input cable at position 0 (yellow), the
# links 0 to 1 and 1 to 3 (cyan), the output (magenta) above the pedal; a direct routing swaps it
# for the direct output (orange). Reverb chosen in slot 1 empties slot 3; with nothing in the
# chain only the empty chain's cable shows (white; grey when direct).
"$host" "$copy" editor board-start.png expect-pixel 624,52=FFFF00 expect-pixel 680,19=00FFFF expect-pixel 800,19=00FFFF \
  expect-pixel 680,5=FF00FF expect-pixel 770,80=00C000 expect-pixel 970,80=C000C0 \
  set Pd_Routing=0 expect-pixel 680,5=FF8000 \
  set Pd_Slot1=1 expect-between Pd_Slot3=0:0.01 expect-pixel 770,80=C000C0 expect-not-pixel 970,80=C000C0 \
  set Pd_Pedal=0 set Pd_Slot1=0 expect-pixel 1021,57=808080 set Pd_Routing=1 expect-pixel 1021,57=FFFFFF \
  editor board-empty.png close-editor
# The stomp row (x 620 to 1020, y 160 to 260): Chorus in slot 1, Reverb in slot 2; Reverb chosen
# in slot 1 swaps them; the editor opened again (a new layout) changes nothing.
"$host" "$copy" editor stomps-start.png expect-pixel 710,210=00C000 expect-pixel 910,210=C000C0 \
  set St_Slot1=1 expect-between St_Slot2=0.33:0.34 expect-pixel 710,210=C000C0 expect-pixel 910,210=00C000 \
  close-editor editor stomps-reopened.png expect-between St_Slot1=0.99:1 expect-between St_Slot2=0.33:0.34 \
  expect-pixel 710,210=C000C0 expect-pixel 910,210=00C000 close-editor
# The module manager (x 620 to 920, y 270 to 350, two positions): A at the first, B at the second;
# A chosen for the second empties the first and B hides.
"$host" "$copy" editor modules-start.png expect-pixel 690,310=FF4000 expect-pixel 840,310=0080FF \
  set Md_Pos2=0.5 expect-between Md_Pos1=0:0.01 expect-pixel 840,310=FF4000 expect-pixel 690,310=181818 \
  editor modules-moved.png close-editor
# The multi-band equaliser (x 620 to 1020, y 360 to 510): the peak at 968 Hz and -6 dB (848, 464);
# a right drag 60 pixels down lowers its Q by 0.1 for a cut, in one gesture on the Q and one on
# the edited band; at +6 dB (848, 405) the same drag raises it again.
"$host" "$copy" editor multiband-start.png count-edits right-drag 848,464 0,60 expect-between Mb_Q=0.39:0.41 \
  expect-edits 2 - 2 set Mb_Gain=0.7 right-drag 848,405 0,60 expect-between Mb_Q=0.49:0.51 \
  editor multiband-boost.png close-editor
# The voice indicators (x 620 to 810, y 520 to 550): the full value lights voice 3 red, 300 ms
# from the first frame that shows it, then it goes grey again. The value 0 lights voice 0 (x 640)
# though the message thread is held up past the 300 ms before it paints (a busy host).
"$host" "$copy" editor voices-start.png set Vm_Voice=1 expect-pixel 790,535=FF0000 expect-pixel 790,535=404040 \
  set Vm_Voice=0 stall 500 expect-pixel 640,535=FF0000 expect-pixel 640,535=404040 close-editor
# The dispersion panel (x 0 to 700, y 710 to 910; four voices from x 320): "IMP" reads a file of
# one good line (Pitch: voice 1 at 0.8, its bar up to y 720) and one of two values, reported in
# the message popup (centred, about x 425 to 825, y 380 to 530, its Ok at 765,507); "EXP" to a
# folder nobody may write is reported there too.
printf 'Pitch : 0.8, -0.5, 0, 0\nCutoff : 1, 2\n' > "$work/sets.txt"
QNX_FILE_CHOOSER_ANSWER="$work/sets.txt:/proc/qnx-gallery-unwritable/sets.txt" "$host" "$copy" editor dispersion-start.png \
  expect-pixel 325,752=555555 expect-pixel 325,725=000000 click 250,865 expect-pixel 325,725=555555 \
  expect-pixel 435,450=3050A0 editor dispersion-import.png click 765,507 expect-not-pixel 435,450=3050A0 \
  click 150,865 expect-pixel 435,450=3050A0 editor dispersion-export.png close-editor
