#!/bin/bash
# The signal displays as a user sees them, in a gallery: a copy of the product bundle whose
# processor is the display fixture (feedback streams of a 1 kHz sine, a ramp and the sine's
# frequency; "Silence" mutes the sine), whose parameters add the stream parameters, and whose
# layout shows the displays over an OpenGL background. The host plays in real time meanwhile.
# Arguments: test host, product bundle, fixture processor library, work folder.
set -euo pipefail
host="$1"
bundle="$2"
fixture="$3"
work="$4/displays"
name="$(basename "$bundle" .vst3)"
copy="$work/$(basename "$bundle")"
resources="$copy/Contents/Resources"
rm -rf "$work"
mkdir -p "$work"
cp -r "$bundle" "$copy"
cp "$fixture" "$resources/"
# The fixture replaces the product's processor; "Silence" joins the automatable parameters and the
# stream parameters the internal ones.
library="$(basename "$fixture" .so)"
sed -i -e "s|<processor instance=\"[^\"]*\" libname=\"[^\"]*\"|<processor instance=\"DisplayFixture\" libname=\"${library#lib}\"|" \
  -e '/<param name="Morph"/a\    <param name="Fixture_Silence" display_name="Silence" defaultvalnorm="0" processor_paramname="Fixture_Silence"/>' \
  -e 's|^  </internal>|    <param name="Display_Sine" datasize="8" stream="0" transmittedtoprocessor="0"/>\n    <param name="Display_Ramp" datasize="8" stream="1" transmittedtoprocessor="0"/>\n    <param name="Display_Frequency" datasize="8" stream="2" transmittedtoprocessor="0"/>\n  </internal>|' \
  "$resources/$name.xml"
cat > "$resources/${name}_gui.xml" <<'XML'
<rootnode>
  <components x="0" y="0" w="600" h="300" bg-color="#00000000">
    <opengl-smartcomponent title="Background" x="0" y="0" w="600" h="300" bg-color="#000040">
      <spectrum title="Spectrum" param="Display_Sine" x="0" y="0" w="600" h="300" spectrum-color="#FF8000"
                min-db="-100" max-db="6" display-frequency-labels="0" display-amplitude-labels="0"
                display-vertical-lines="0"/>
    </opengl-smartcomponent>
  </components>
</rootnode>
XML
cd "$work"
# The spectrum runs from 1 Hz to 22.05 kHz on a logarithmic axis over 600 pixels and from -100 dB
# to +6 dB over 300: the sine's column is x 413, 0 dB is y 17. After a second of the sine its peak
# reaches there; 100 Hz (x 276) shows the background. Two seconds after the sine fell silent its
# curve is gone.
"$host" "$copy" play editor spectrum-start.png wait 1000 \
  expect-pixel 413,40=FF8000 expect-pixel-now 276,100=000040 editor spectrum-sine.png \
  set Silence=1 wait 2000 expect-pixel-now 413,40=000040 expect-pixel-now 413,150=000040 editor spectrum-silent.png \
  stop close-editor
