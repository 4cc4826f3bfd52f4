#!/bin/bash
# The slider family in the product's editor, end to end: a copy of the product bundle whose layout
# holds a soft knob, a text slider, a soft bar and the Connect button, opened in the test host
# beside the simulator. Connect takes the synthesizer; a drag on the knob moves its parameter by
# the drag sensitivity and reaches the synthesizer as NRPN 24, a double click resets it, typing
# into the text slider sets its parameter, the wheel steps the list parameter of the bar, and
# screenshots show the drawn views.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
simulator="$4"
controllers="$5"
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$bundle" .vst3)
copy="$work/sliders/$(basename "$bundle")"
rm -rf "$work/sliders"
mkdir -p "$work/sliders"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
# The knob's parameter, Steiner Cutoff, may be reset by a double click as shipped.
cat > "$copy/Contents/Resources/${name}_gui.xml" <<'XML'
<rootnode>
  <components x="0" y="0" w="400" h="200" bg-color="FF1B1D22">
    <softknob title="Cutoff" param="Steiner_Cutoff" unbounded-drag="0" x="10" y="10" w="100" h="100"
              fg-color="FFE8A33D" bg-color="FF4A505C" center-color="FF2E3238" ring-thickness="0.3"/>
    <slider view="textslider" title="Resonance" param="Steiner_Resonance" x="140" y="40" w="100" h="30"
            text-color="FFFFFFFF" bg-color="FF262A31" precision-displayed="0"/>
    <softbar title="Mode" param="Steiner_Slope" horizontal="1" use-wheel="1" discrete-wheel="1"
             x="270" y="40" w="120" h="30" fg-color="FF3DA3E8" bg-color="FF4A505C"/>
    <button title="Connect" x="300" y="160" w="88" h="26" monostable="1" text="Connect" bg-color="FFE8A33D"
            text-color="FF1B1D22" hide="1"/>
  </components>
  <actions>
    <discrete_param_converter title="Connect Shown" param="Instance State" type="int" slot="OpenOrClose" dest="Connect">
      <child int="0"/>
      <child int="1"/>
      <child int="0"/>
    </discrete_param_converter>
    <discrete_param_converter title="Activation" param="Activate Instance" type="int" signal_on_param_changed="0"/>
    <connect src="Connect" signal="ToggleOn" dest="Activation" slot="SetParamValue_1"/>
    <connect src="Connect" signal="ToggleOff" dest="Activation" slot="SetParamValue_0"/>
  </actions>
</rootnode>
XML
cd "$work/sliders"
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" \
  editor sliders-before.png click 344,173 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" process 10 \
  set Steiner_Cutoff=0 set Steiner_Resonance=0 set Steiner_Mode=0 process 4 expect-pixel 23,81=4A505C \
  sim-mark drag 60,60 0,-50 expect-between Steiner_Cutoff=0.19:0.21 process 10 process 10 \
  sim-log "IN  B0 62 18" \
  expect-pixel 23,81=E8A33D \
  double-click 60,60 expect-between Steiner_Cutoff=0.99:1.0 \
  click 190,55 type 150 key return expect-between Steiner_Resonance=0.99:1.0 \
  wheel 330,55 1 expect-between Steiner_Mode=0.01:1.0 \
  editor sliders.png close-editor
