#!/bin/bash
# Slider features in the product's editor, end to end: a copy of the product bundle whose layout
# holds one slider per feature (magnetic zones, steps, switch zone, constraint, fader handle,
# modulation amount, custom reset, parameter sum, feedback, copy at release, random band, second
# parameter), opened
# in the test host. (The modulated bar is dragged beside its inner bar: over the bar itself the
# view keeps the drag on its own parameter.) Drags, clicks and double clicks move the parameters as each feature says, and
# pixels show the handle, the amount, the feedback marker and the random band where the values are.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
name=$(basename "$bundle" .vst3)
copy="$work/features/$(basename "$bundle")"
rm -rf "$work/features"
mkdir -p "$work/features"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
params="$copy/Contents/Resources/$name.xml"
# The features' further parameters (the custom-reset slider's, LFO 1 Phase, is resettable as shipped).
sed -i 's|\(<param \([^>]* \)\?name="Steiner_Pan" [^>]*/>\)|\1\
      <param name="Test_Switch" display_name="Test Switch" defaultvalnorm="0"/>\
      <param name="Test_Amount" display_name="Test Amount" defaultvalnorm="0.5"/>\
      <param name="Test_Base" display_name="Test Base" defaultvalnorm="0.5"/>\
      <param name="Test_Offset" display_name="Test Offset" defaultvalnorm="0.5"/>\
      <param name="Test_Second" display_name="Test Second" defaultvalnorm="0"/>\
      <param name="Test_Third" display_name="Test Third" defaultvalnorm="0"/>|' "$params"
grep -q 'name="Test_Second"' "$params"
cat > "$copy/Contents/Resources/${name}_gui.xml" <<'XML'
<rootnode>
  <components x="0" y="0" w="650" h="200" bg-color="FF1B1D22">
    <slider view="slider" type="magnetic" title="Magnet" param="Vco1_Pw" unbounded-drag="0" x="20" y="20" w="30" h="150">
      <zone from="0" to="0.45" val-from="0" val-to="0.5"/>
      <zone from="0.45" to="0.55" val="0.5"/>
      <zone from="0.55" to="1" val-from="0.5" val-to="1"/>
    </slider>
    <slider view="slider" type="discretized" title="Steps" param="Steiner_Resonance" steps="5" unbounded-drag="0"
            x="70" y="20" w="30" h="150"/>
    <slider view="slider" type="switch" title="Switched" param="Steiner_GritFactor" unbounded-drag="0" x="120" y="20" w="30" h="150">
      <multiple_params title="Switch" param="Test_Switch"/>
    </slider>
    <slider view="slider" type="constrained" title="Bounded" param="Steiner_OutLevel" constrain-upper-margin="0.1"
            unbounded-drag="0" x="170" y="20" w="30" h="150">
      <multiple_params title="constrain-upper" param="Steiner_Pan"/>
    </slider>
    <slider view="slider" type="fader" title="Fader" param="Vco1_SawTriMix" fader-size="10" fader-color="FFFF00FF"
            unbounded-drag="0" x="220" y="20" w="30" h="150"/>
    <slider view="softbar" type="modulation" title="Modulated" param="Vco1_Metalizer" mod-assign-always-on="1" inner-width="20"
            bg-color="FF4A505C" fg-color="FF3DA3E8" unbounded-drag="0" x="270" y="20" w="30" h="150">
      <multiple_params title="mod-amount" param="Test_Amount"/>
    </slider>
    <slider view="slider" type="customreset" title="Reset" param="Lfo1_Phase" custom-reset-value="0.8" unbounded-drag="0"
            x="320" y="20" w="30" h="150"/>
    <slider view="slider" type="parametersum" title="Sum" param="Vco1_Coarse" unbounded-drag="0" x="370" y="20" w="30" h="150">
      <multiple_params title="sum-base" param="Test_Base"/>
      <multiple_params title="sum-offset" param="Test_Offset"/>
    </slider>
    <slider view="softbar" type="feedback" title="Fed" param="Lfo1_Rate" marker-size="6" feedback-color="FF00FF00"
            bg-color="FF4A505C" fg-color="FF3DA3E8" unbounded-drag="0" x="420" y="20" w="30" h="150">
      <multiple_params title="feedback" param="Steiner_Env1_Amt"/>
    </slider>
    <slider view="slider" type="mouseupnotifier" title="Notify" param="Vco2_Sub" unbounded-drag="0" x="470" y="20" w="30" h="150">
      <multiple_params title="secondary" param="Test_Second"/>
    </slider>
    <slider view="slider" type="randomfader" title="Random" param="Vco2_Pw" fader-size="10" fader-color="FFFFFFFF"
            rand-color="FF0000FF" rand-default-value="0.2" unbounded-drag="0" x="520" y="20" w="30" h="150"/>
    <slider view="slider" type="double" title="Double" param="Vco2_SquareMix" unbounded-drag="0" x="570" y="20" w="30" h="150">
      <multiple_params title="secondary" param="Test_Third"/>
    </slider>
  </components>
</rootnode>
XML
cd "$work/features"
# On the command line the host's parameter names are written with underscores for spaces.
"$host" "$copy" \
  set VCO_1_Pulse_Width=0.5 set Steiner_Resonance=0 set Steiner_Grit=0 set Steiner_Output_Level=0.2 \
  set VCO_1_Saw/Tri=0.25 set VCO_1_Metalizer=0.5 set LFO_1_Phase=0.1 set VCO_1_Coarse=0.5 set VCO_2_Sub_Oscillator=0.2 \
  set VCO_2_Pulse_Width=0.5 set LFO_1_Rate=0.1 set Steiner_Env_1_Amount=0 \
  editor features-before.png \
  drag 35,95 0,-10 expect-between VCO_1_Pulse_Width=0.49:0.51 \
  drag 35,95 0,-40 expect-between VCO_1_Pulse_Width=0.6:0.64 \
  drag 85,95 0,-40 expect-between Steiner_Resonance=0.24:0.26 \
  drag 135,95 0,50 expect-between Test_Switch=0.99:1 expect-between Steiner_Grit=0:0.001 \
  set Steiner_Pan=0.6 sync drag 185,95 0,-120 expect-between Steiner_Output_Level=0.49:0.51 \
  expect-pixel 235,130=FF00FF click 235,50 expect-between VCO_1_Saw/Tri=0.79:0.81 expect-pixel 235,53=FF00FF \
  drag 272,95 0,-30 expect-between Test_Amount=0.57:0.59 expect-between VCO_1_Metalizer=0.49:0.51 \
  expect-pixel 285,83=E88723 \
  double-click 335,95 expect-between LFO_1_Phase=0.79:0.81 \
  drag 385,95 0,-25 expect-between VCO_1_Coarse=0.59:0.61 expect-between Test_Offset=0.54:0.56 \
  set Steiner_Env_1_Amount=0.8 expect-pixel 435,50=00FF00 \
  drag 485,95 0,-50 expect-between VCO_2_Sub_Oscillator=0.39:0.41 expect-between Test_Second=0.39:0.41 \
  expect-pixel 535,70=0000FF \
  set VCO_2_Square=0.5 right-drag 585,95 0,-25 expect-between Test_Third=0.09:0.11 expect-between VCO_2_Square=0.49:0.51 \
  drag 585,95 0,-25 expect-between VCO_2_Square=0.59:0.61 expect-between Test_Third=0.09:0.11 \
  editor features.png close-editor
