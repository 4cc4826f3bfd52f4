#!/bin/bash
# The morph slider in the product's editor, end to end: a copy of the product bundle whose layout
# holds a morph soft knob over VCO 1 Pulse Width and its A and B layers, opened in the test host
# beside the simulator. Connect takes the synthesizer; a right-button drag over the knob's ring
# edits only the B layer, which reaches the synthesizer as NRPN 1027 (A's NRPN 3 stays silent);
# a left-button drag there edits only A; a drag over the centre moves the current value.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
simulator="$4"
controllers="$5"
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$bundle" .vst3)
copy="$work/morph/$(basename "$bundle")"
rm -rf "$work/morph"
mkdir -p "$work/morph"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
cat > "$copy/Contents/Resources/${name}_gui.xml" <<'XML'
<rootnode>
  <components x="0" y="0" w="400" h="200" bg-color="FF1B1D22">
    <softknob title="Pulse Width" param="Vco1_Pw" type="morph" unbounded-drag="0" x="10" y="10" w="100" h="100"
              fg-color="FFE8A33D" bg-color="FF4A505C" center-color="FF2E3238" ring-thickness="0.3"
              morph-region-color="FFFFFF00" morph-region-color-reverse="FFFF0000" morph-region-color-center="FFFFFFFF">
      <multiple_params param="Vco1_Pw_A" title="morph_a"/>
      <multiple_params param="Vco1_Pw_B" title="morph_b"/>
    </softknob>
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
cd "$work/morph"
# The ring's left side is 42 px left of the knob's centre (60,60); the centre disc ends 32 px out.
# Upward drags raise the layers whatever the synthesizer's values were.
# The host's value of the current parameter reaches the processor and comes back before the last
# drag (without it, under load, the drag once had no effect): the layers' NRPNs it moves reach the
# synthesizer. The plug-in's first ping comes once it has fetched the synthesizer's preset.
"$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" \
  editor morph-before.png click 344,173 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 7F 7F" sim-log "IN  B0 63 7D" \
  process 10 sim-mark right-drag 18,60 0,-40 process 10 process 10 \
  sim-log "IN  B0 63 08" sim-silent "IN  B0 63 00" \
  sim-mark drag 18,60 0,-40 process 10 process 10 \
  sim-log "IN  B0 63 00" sim-silent "IN  B0 63 08" \
  sim-mark set VCO_1_Pulse_Width=0.5 process 10 sim-log "IN  B0 63 0[08]" process 10 \
  drag 60,60 0,-25 expect-between VCO_1_Pulse_Width=0.59:0.61 \
  editor morph.png close-editor
