#!/bin/bash
# The note and sequence widgets the product has no parameters for, in a gallery: a copy of the
# product bundle with a layout of its own and the widgets' fixture parameters added to its
# parameter XML, opened in the test host and used as a user would. In the piano roll (4 rows of
# 8 steps, the notes a data block of 4 × 8 floats):
# - a click in an empty cell draws a one-step note;
# - a drag of its right edge two steps on makes it three steps long;
# - Delete erases it, and the state saved before brings it back, three steps long.
# In the roll of the float form (8 rows of 4 steps, two voices a step, each voice a pitch, a
# length and a velocity parameter) and the velocity lane under it:
# - a click in an empty cell sets the pitch, velocity and step state of that step's first voice,
#   one host gesture each; a right-edge drag makes the note three steps long (Length 2/127);
#   Delete erases it (step state 0, pitch 1), the state saved before brings it back;
# - a drag up on the voice's fader in the lane raises its velocity in one gesture.
# In the step sequencer (8 steps, ties and accents):
# - the playing step, an accented step and a tied step show in their colours and widths;
# - the line tool from step 2 (0.25) to step 6 (0.75) sets 0.25 … 0.75, one gesture per step,
#   every one ended; "ShiftLeft" rotates the steps, each step one gesture;
# - a layout whose min-step lies above max-step is refused: the error screen shows instead.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
name=$(basename "$bundle" .vst3)
copy="$work/sequence-gallery/$(basename "$bundle")"
rm -rf "$work/sequence-gallery"
mkdir -p "$work/sequence-gallery"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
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
  # The float form: 4 steps of 2 voices.
  for s in 0 1 2 3; do for v in 0 1; do param "F_Pitch_S${s}_I$v" "F_Pitch_S${s}_I$v" 1; done; done
  for s in 0 1 2 3; do for v in 0 1; do param "F_Length_S${s}_I$v" "F_Length_S${s}_I$v" 0; done; done
  for s in 0 1 2 3; do for v in 0 1; do param "F_Velocity_S${s}_I$v" "F_Velocity_S${s}_I$v" 0.5; done; done
  for s in 0 1 2 3; do param "F_StepState_S$s" "F_StepState_S$s" 0; done
  param F_TrackLength F_TrackLength 1
  param F_OnOff F_OnOff 1
  # The step sequencer: 8 steps (steps 0 and 3 at 0.5), step 0 tied and playing, step 3 accented.
  param Sq_Length Sq_Length 1
  param Sq_Play Sq_Play 0
  for i in 0 1 2 3 4 5 6 7; do
    value=0; [ $i = 0 ] || [ $i = 3 ] && value=0.5
    param "Sq_Step$i" "Sq_Step$i" $value
  done
  for i in 0 1 2 3 4 5 6 7; do value=0; [ $i = 0 ] && value=1; param "Sq_Link$i" "Sq_Link$i" $value; done
  for i in 0 1 2 3 4 5 6 7; do value=0; [ $i = 3 ] && value=1; param "Sq_Accent$i" "Sq_Accent$i" $value; done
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
grep -q 'name="Sq_Accent7"' "$params"

roll_params() { # the float form's roles, in list order
  echo '<multiple_params title="IsRunning" param="Seq_Running"/><multiple_params title="PositionPointerCurrentStep" param="Seq_Step"/>'
  echo '<multiple_params title="PositionPointerInStep" param="Seq_InStep"/>'
  for block in Pitch Length Velocity; do
    for s in 0 1 2 3; do for v in 0 1; do
      echo "<multiple_params title=\"${block}_S${s}_I$v\" param=\"F_${block}_S${s}_I$v\"/>"
    done; done
  done
  for s in 0 1 2 3; do echo "<multiple_params title=\"StepState_S$s\" param=\"F_StepState_S$s\"/>"; done
  echo '<multiple_params title="TrackLength" param="F_TrackLength"/><multiple_params title="OnOff" param="F_OnOff"/>'
}
lane_faders() {
  for s in 0 1 2 3; do for v in 0 1; do
    echo "<slider view=\"softbar\" title=\"FLane_Slider_S${s}_I$v\" param=\"F_Velocity_S${s}_I$v\" x=\"$((40 * s))\" y=\"0\" w=\"40\" h=\"60\" bg-color=\"#00000000\" fg-color=\"#FFE8A33D\" unbounded-drag=\"0\"/>"
  done; done
}
sequencer_params() {
  echo '<multiple_params title="len" param="Sq_Length"/><multiple_params title="play" param="Sq_Play"/>'
  for i in 0 1 2 3 4 5 6 7; do echo "<multiple_params title=\"l$i\" param=\"Sq_Link$i\"/>"; done
  for i in 0 1 2 3 4 5 6 7; do echo "<multiple_params title=\"a$i\" param=\"Sq_Accent$i\"/>"; done
  for i in 0 1 2 3 4 5 6 7; do
    echo "<slider view=\"softbar\" title=\"SeqStep$i\" param=\"Sq_Step$i\" x=\"$((40 * i))\" y=\"0\" w=\"36\" h=\"100\" bg-color=\"#FF505050\" fg-color=\"#FF00C000\" disable-color=\"#FF202020\"/>"
  done
}

# ---- The gallery layout ----
cat > "$copy/Contents/Resources/${name}_gui.xml" <<XML
<rootnode>
  <components x="0" y="0" w="600" h="300" bg-color="#101010">
    <pianoroll title="FRoll" param-type="float" x="10" y="110" w="160" h="80" rows-count="8" steps-count="4"
               max-steps-per-column="2" param2-default-val="0.8" enable-del-key="1"
               bg-dark="#FF303030" bg-light="#FF383838" lines-color="#FF202020" steps-color="#FFE8A33D">
      $(roll_params)
    </pianoroll>
    <velocityroll title="FLane" x="10" y="200" w="160" h="60" steps-count="4" max-steps-per-column="2" enable-step-edit="0"
                  bg-dark="#FF303030" bg-light="#FF303030" lines-color="#FF303030" steps-color="#FFE8A33D"
                  edited-note-color="#FFFFFFFF">
      $(roll_params)
      $(lane_faders)
    </velocityroll>
    <step-sequencer title="Seq" x="200" y="110" w="320" h="100" max-step="8" min-step="1" link="1" accent="1"
                    accent-color="#FFFF0000" current-color="#FF0000FF" axis-color="#FF808080" draw-gradient="0">
      $(sequencer_params)
    </step-sequencer>
    <button title="LineTool" x="200" y="220" w="60" h="24" text="Line" bg-color="#FF606060"/>
    <button title="Shift" x="270" y="220" w="60" h="24" text="Shift" bg-color="#FF606060"/>
    <pianoroll title="Roll" x="10" y="10" w="320" h="80" rows-count="4" steps-count="8" enable-del-key="1"
               bg-dark="#FF303030" bg-light="#FF383838" lines-color="#FF202020" steps-color="#FFE8A33D">
      <multiple_params title="IsRunning" param="Seq_Running"/><multiple_params title="PositionPointerCurrentStep" param="Seq_Step"/>
      <multiple_params title="PositionPointerInStep" param="Seq_InStep"/><multiple_params title="SequencerState" param="Seq_Notes"/>
    </pianoroll>
  </components>
  <actions>
    <connect src="FRoll" signal="CurentNoteChanged" dest="FLane" slot="SetEditedNote"/>
    <connect src="FLane" signal="CurentNoteChanged" dest="FRoll" slot="SetEditedNote"/>
    <connect src="LineTool" signal="MouseDownVoid" dest="Seq" slot="SelectCurrentTool(1)"/>
    <connect src="Shift" signal="MouseDownVoid" dest="Seq" slot="ShiftLeft"/>
  </actions>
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
  load roll.state expect-pixel 70,40=E8A33D expect-pixel 150,40=E8A33D \
  editor sequence-restored.png close-editor

# The float form at (10, 110): steps 40 px, rows 10 px. Cell (row 5, step 1) is centred on
# (70, 165): pitch 2 of 8. Its note spans x 50 to 90, the right-edge grip ends at x 90. The lane at
# (10, 200) 60 px high: the voice's fader over its note (3 steps: x 50 to 170).
# The sequencer at (200, 110) 100 px high: step i at x 200 + 40 i, 36 px wide; value v at
# y 210 - 100 v. Step 0 plays (blue) and is tied (its fader reaches x 240); step 3 is accented (red).
"$host" "$copy" editor sequence-float-open.png \
  expect-pixel 70,165=303030 expect-pixel 218,190=0000FF expect-pixel 238,190=0000FF expect-pixel 338,190=FF0000 \
  expect-pixel 278,190=101010 expect-pixel 185,150=101010 \
  count-edits click 70,165 expect-not-pixel 70,165=303030 expect-between F_Pitch_S1_I0=0.249900:0.250100 expect-between F_Length_S1_I0=-0.000100:0.000100 expect-between F_StepState_S1=0.999900:1.000100 \
  expect-between F_Velocity_S1_I0=0.799900:0.800100 expect-between F_Pitch_S1_I1=0.999900:1.000100 expect-edits 3 - 3 \
  count-edits drag 85,165 80,0 expect-between F_Length_S1_I0=0.015648:0.015848 expect-edits 1 - 1 \
  expect-not-pixel 150,165=303030 editor sequence-float-note.png save float.state \
  count-edits key Delete expect-between F_StepState_S1=0:0.0001 expect F_Pitch_S1_I0=1 expect-edits 2 - 2 \
  expect-pixel 70,165=303030 expect-pixel 150,165=303030 \
  load float.state expect-between F_Length_S1_I0=0.015648:0.015848 expect-between F_StepState_S1=0.999900:1.000100 expect-not-pixel 150,165=303030 \
  count-edits drag 70,240 0,-20 expect-between F_Velocity_S1_I0=0.85:0.95 expect-edits 1 - 1 \
  editor sequence-float-velocity.png \
  click 230,232 count-edits drag 300,185 160,-50 \
  expect-between Sq_Step2=0.245:0.255 expect-between Sq_Step3=0.37:0.38 expect-between Sq_Step4=0.495:0.505 \
  expect-between Sq_Step5=0.62:0.63 expect-between Sq_Step6=0.745:0.755 expect-edits 5 - 5 editor sequence-line.png \
  count-edits click 300,232 expect-between Sq_Step1=0.245:0.255 expect-between Sq_Step5=0.745:0.755 \
  expect-between Sq_Step6=0:0.005 expect-between Sq_Step7=0.495:0.505 expect-edits 8 - 8 editor sequence-shifted.png \
  close-editor
expect_different() { "$host" "$copy" expect-different "$@"; }
expect_different sequence-float-open.png sequence-float-velocity.png 50,200,120,60

# A refused layout (min-step above max-step) shows the error screen instead of the gallery.
sed -i 's/max-step="8" min-step="1"/max-step="8" min-step="9"/' "$copy/Contents/Resources/${name}_gui.xml"
grep -q 'min-step="9"' "$copy/Contents/Resources/${name}_gui.xml"
# (185, 150) lies between the roll and the sequencer, on the window's background in the gallery.
"$host" "$copy" editor sequence-refused.png expect-not-pixel 185,150=101010 expect-not-pixel 300,150=101010 close-editor
