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
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
cp "$fixture" "$resources/"
# The fixture replaces the product's processor; "Silence" joins the automatable parameters and the
# stream parameters (the sine three times: one per display) the internal ones.
library="$(basename "$fixture" .so)"
sed -i -e "s|<processor instance=\"[^\"]*\" libname=\"[^\"]*\"|<processor instance=\"DisplayFixture\" libname=\"${library#lib}\"|" \
  -e '/<param \([^>]* \)\?name="Morph"/a\    <param name="Fixture_Silence" display_name="Silence" defaultvalnorm="0" processor_paramname="Fixture_Silence"/>\n    <param name="Bar_1" display_name="Bar_1" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Bar_2" display_name="Bar_2" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Bar_3" display_name="Bar_3" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Bar_4" display_name="Bar_4" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Bar_5" display_name="Bar_5" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Bar_6" display_name="Bar_6" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Bar_7" display_name="Bar_7" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Bar_8" display_name="Bar_8" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Band_0" display_name="Band_0" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Band_1" display_name="Band_1" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Band_2" display_name="Band_2" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Band_3" display_name="Band_3" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Eq_LowFreq" display_name="Eq_LowFreq" mapping-min="20" mapping-max="20000" defaultvalmapped="100" transmittedtoprocessor="0"/>\n    <param name="Eq_LowGain" display_name="Eq_LowGain" defaultvalnorm="0.5" transmittedtoprocessor="0"/>\n    <param name="Eq_LowCurve" display_name="Eq_LowCurve" defaultvalnorm="0.5" transmittedtoprocessor="0"/>\n    <param name="Eq_BellFreq" display_name="Eq_BellFreq" mapping-min="20" mapping-max="20000" defaultvalmapped="1000" transmittedtoprocessor="0"/>\n    <param name="Eq_BellGain" display_name="Eq_BellGain" defaultvalnorm="0.5" transmittedtoprocessor="0"/>\n    <param name="Eq_BellQ" display_name="Eq_BellQ" defaultvalnorm="0.5" transmittedtoprocessor="0"/>\n    <param name="Eq_HighFreq" display_name="Eq_HighFreq" mapping-min="20" mapping-max="20000" defaultvalmapped="10000" transmittedtoprocessor="0"/>\n    <param name="Eq_HighGain" display_name="Eq_HighGain" defaultvalnorm="0.5" transmittedtoprocessor="0"/>\n    <param name="Eq_HighCurve" display_name="Eq_HighCurve" defaultvalnorm="0.5" transmittedtoprocessor="0"/>' \
  -e '/<param \([^>]* \)\?name="Morph"/a\    <param name="Wave_Form" display_name="Wave_Form" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Wave_Phase" display_name="Wave_Phase" defaultvalnorm="0" transmittedtoprocessor="0"/>\n    <param name="Draw_1" display_name="Draw_1" defaultvalnorm="0.75" transmittedtoprocessor="0"/>\n    <param name="Draw_2" display_name="Draw_2" defaultvalnorm="0.75" transmittedtoprocessor="0"/>\n    <param name="Draw_3" display_name="Draw_3" defaultvalnorm="0.75" transmittedtoprocessor="0"/>\n    <param name="Draw_4" display_name="Draw_4" defaultvalnorm="0.75" transmittedtoprocessor="0"/>' \
  -e 's|^  </internal>|    <param name="Display_Sine" datasize="8" stream="0" transmittedtoprocessor="0"/>\n    <param name="Display_Ramp" datasize="8" stream="1" transmittedtoprocessor="0"/>\n    <param name="Display_Frequency" datasize="8" stream="2" transmittedtoprocessor="0"/>\n    <param name="Display_Sine_2" datasize="8" stream="3" transmittedtoprocessor="0"/>\n    <param name="Display_Sine_3" datasize="8" stream="4" transmittedtoprocessor="0"/>\n    <param name="Display_Sine_4" datasize="8" stream="5" transmittedtoprocessor="0"/>\n    <param name="Display_Sine_5" datasize="8" stream="6" transmittedtoprocessor="0"/>\n    <param name="Display_Frequencies" datasize="4" datainittype="float" datainitval="1000" transmittedtoprocessor="0"/>\n    <param name="Fixture_Trace" datasize="64" datainittype="float" datainitval="0.5" processor_paramname="Fixture_Trace"/>\n  </internal>|' \
  "$resources/$name.xml"
cat > "$resources/${name}_gui.xml" <<'XML'
<rootnode>
  <components x="0" y="0" w="800" h="1000" bg-color="#00000000">
    <opengl-smartcomponent title="Background" x="0" y="0" w="800" h="1000" bg-color="#000040">
      <spectrum title="Spectrum" param="Display_Sine" x="0" y="0" w="600" h="300" spectrum-color="#FF8000"
                min-db="-100" max-db="6" display-frequency-labels="0" display-amplitude-labels="0"
                display-vertical-lines="0"/>
      <streamfeedbacktracer title="Tracer" x="0" y="300" w="600" h="200" nb-seconds-shown="3" nb-audio-streams="1"
                            nb-val-streams="1" y-relative-padding="0" bipolar="1" AudioStream0-color="#00FF00"
                            AudioStream0-plain="1" ValStream0-color="#FFFFFF" ValStream0-line-thickness="2">
        <multiple_params title="AudioStream0" param="Display_Sine_2"/>
        <multiple_params title="ValStream0" param="Display_Ramp"/>
      </streamfeedbacktracer>
      <histogram title="Harmonics" x="0" y="500" w="400" h="100" bars-count="8">
        <multiple_params param="Bar_1"/><multiple_params param="Bar_2"/><multiple_params param="Bar_3"/>
        <multiple_params param="Bar_4"/><multiple_params param="Bar_5"/><multiple_params param="Bar_6"/>
        <multiple_params param="Bar_7"/><multiple_params param="Bar_8"/>
      </histogram>
      <oscilloscope title="Scope" x="400" y="500" w="200" h="100" bg-color="#000000">
        <multiple_params param="Display_Sine_4"/><multiple_params param="Display_Frequencies"/>
      </oscilloscope>
      <eq_spectrum title="EQ" x="0" y="600" w="600" h="300" filter-curve-type="force-eq" nb-spectrum-streams="1"
                   spectrum-color="#FF8000" display-frequency-labels="0" display-amplitude-labels="0">
        <multiple_params title="Spectrum Stream 1" param="Display_Sine_3"/>
        <multiple_params title="Low Shelf Frequency" param="Eq_LowFreq"/>
        <multiple_params title="Low Shelf Gain" param="Eq_LowGain"/>
        <multiple_params title="Low Shelf Curve" param="Eq_LowCurve"/>
        <multiple_params title="Bell Frequency" param="Eq_BellFreq"/>
        <multiple_params title="Bell Gain" param="Eq_BellGain"/>
        <multiple_params title="Bell Q" param="Eq_BellQ"/>
        <multiple_params title="High Shelf Frequency" param="Eq_HighFreq"/>
        <multiple_params title="High Shelf Gain" param="Eq_HighGain"/>
        <multiple_params title="High Shelf Curve" param="Eq_HighCurve"/>
      </eq_spectrum>
      <smartcomponent title="View" x="0" y="900" w="600" h="60" bg-color="#202020">
        <timeruler title="Ruler" x="0" y="0" w="600" h="60" max_time="10" ruler_height="20" zoom_reset="1"
                   bg-color="#000080" fg-color="#FFFFFF"/>
      </smartcomponent>
      <zoomruler title="Zoom" x="0" y="960" w="600" h="40" max-value="10" bg-color="#000000" fg-color="#FFFF00"/>
      <feedbacktracer title="Trace" param="Fixture_Trace" x="600" y="0" w="200" h="100" bipolar="1" pretty="0"
                      line-thickness="4" line-thickness-relative-to-width="0" feedback-history-size="400"
                      feedback-color="#FF00FF"/>
      <circular-bands-view title="Bands" x="600" y="100" w="200" h="200" nb-bands="4" curve-color="#00FFFF">
        <multiple_params title="Band0" param="Band_0"/><multiple_params title="Band1" param="Band_1"/>
        <multiple_params title="Band2" param="Band_2"/><multiple_params title="Band3" param="Band_3"/>
      </circular-bands-view>
      <smartcomponent title="SyncedView" x="600" y="400" w="200" h="60" bg-color="#202020">
        <syncedtimeruler title="Synced" x="0" y="0" w="200" h="60" ruler_height="20" length="16" resolution="4"
                         bg-color="#000080" fg-color="#FFFFFF"/>
      </smartcomponent>
      <opengl_oscilloscope title="GLScope" x="600" y="300" w="200" h="100">
        <multiple_params param="Display_Sine_5"/><multiple_params param="Display_Frequencies"/>
      </opengl_oscilloscope>
      <waveformdisplay title="Wave" x="600" y="470" w="200" h="100" wave-color="#FFFF00FF" axis-color="#FF808080">
        <multiple_params title="WaveForm" param="Wave_Form"/><multiple_params title="Phase" param="Wave_Phase"/>
      </waveformdisplay>
      <ondarel-wavedrawer title="Drawbars" x="600" y="580" w="200" h="160" image="images/drawbars/bar.png" nb-sliders="4">
        <multiple_params param="Draw_1"/><multiple_params param="Draw_2"/><multiple_params param="Draw_3"/>
        <multiple_params param="Draw_4"/>
      </ondarel-wavedrawer>
    </opengl-smartcomponent>
  </components>
  <actions>
    <connect src="Ruler" signal="ZoomChanged" dest="Zoom" slot="NewZoom"/>
    <connect src="Zoom" signal="ZoomChanged" dest="Ruler" slot="NewZoom"/>
  </actions>
</rootnode>
XML
cd "$work"
# The spectrum runs from 1 Hz to 22.05 kHz on a logarithmic axis over 600 pixels and from -100 dB
# to +6 dB over 300: the sine's column is x 413, 0 dB is y 17. After a second of the sine its peak
# reaches there; 100 Hz (x 276) shows the background. Once the sine fell silent its curve goes.
"$host" "$copy" start-audio editor spectrum-start.png \
  expect-pixel 413,40=FF8000 expect-pixel-now 276,100=000040 editor spectrum-sine.png \
  set Silence=1 expect-pixel 413,40=000040 expect-pixel 413,150=000040 editor spectrum-silent.png \
  stop-audio close-editor
# The tracer (y 300 to 500, 3 s over 600 pixels, bipolar): the sine fills a plain green band from
# -1 to 1 around the middle (y 400); the ramp of once a second draws a white line that rises over
# 200 pixels and falls back. While the host plays the trace scrolls: a screenshot after the trace
# moved differs; once the host stops, the trace comes to rest (two pictures 300 ms apart alike).
"$host" "$copy" start-audio editor tracer-start.png \
  expect-pixel 590,310=00FF00 expect-pixel 590,490=00FF00 editor tracer-a.png mark-screen expect-changed 0,300,600,200 \
  editor tracer-b.png \
  expect-different tracer-a.png tracer-b.png 0,300,600,200 \
  stop-audio expect-still 0,300,600,200 300 editor tracer-still.png close-editor
# The histogram (x 0 to 400, y 500 to 600, 8 bars of 50 pixels): a sweep from the bottom of the
# first bar to the top of the last writes a rising ramp, one gesture over the bars.
"$host" "$copy" editor histogram-start.png count-edits drag 25,595 350,-90 \
  expect-between Bar_1=0:0.15 expect-between Bar_4=0.3:0.55 expect-between Bar_5=0.45:0.7 \
  expect-between Bar_8=0.85:1 expect-edits 8 - 8 editor histogram-ramp.png close-editor
# The oscilloscope (x 400 to 600, y 500 to 600) shows one period of the 1 kHz sine over its 200
# pixels (48 samples at 48 kHz), triggered on its rising zero crossing: the crest at x 450, the falling crossing at x 500
# on the middle line, the trough at x 550. The picture stands still: once the trace has come to
# rest after the start, two screenshots 200 ms apart are alike but for a shade on its blended edges.
"$host" "$copy" sample-rate 48000 start-audio editor scope-start.png \
  expect-pixel 450,500=21DD98 expect-pixel 500,550=21DD98 expect-pixel 550,599=21DD98 expect-pixel-now 450,560=000000 \
  expect-still 400,500,200,100 200 editor scope-a.png wait 200 editor scope-b.png \
  expect-alike scope-a.png scope-b.png 400,500,200,100 \
  stop-audio close-editor
# The EQ spectrum (y 600 to 900): the bell's point sits at 1 kHz (x 414) and half gain (y 750);
# dragging it 60 pixels up raises the bell's gain to 0.7 in one gesture over the point's three parameters.
"$host" "$copy" start-audio editor eq-start.png count-edits drag 414,750 0,-60 \
  expect-between Eq_BellGain=0.65:0.75 expect-edits 3 - 3 editor eq-raised.png stop-audio close-editor
# The rulers (y 900 to 1000): the time ruler publishes its view as "ZoomChanged", the zoom ruler
# follows it through "NewZoom" and the other way round. A vertical drag in the time ruler's band
# zooms both in: the zoom ruler's labels change; a double click on the time ruler shows the whole
# scale in both again. The first picture waits until both rulers are drawn (the band of the time
# ruler, the view's background under it): each later one is compared with it.
"$host" "$copy" expect-pixel 300,905=000080 expect-pixel 300,930=202020 editor rulers-start.png \
  mark-screen drag 10,910 0,100 expect-changed 0,960,600,40 editor rulers-zoomed.png \
  expect-different rulers-start.png rulers-zoomed.png 0,960,600,40 \
  double-click 300,910 expect-as rulers-start.png 0,900,600,100 editor rulers-reset.png \
  drag 300,980 0,-100 expect-as rulers-start.png 0,900,600,100 editor rulers-widened.png \
  mark-screen drag 300,980 0,60 expect-changed 0,900,20,60 editor rulers-zoom-drag.png expect-different rulers-start.png rulers-zoom-drag.png 0,900,20,60 \
  close-editor
# The feedback tracer (x 600 to 800, y 0 to 100, bipolar, 4 pixels thick): the fixture sends 0.75
# every 512 samples, a line at y 27; once "Silence" is on it sends 0.25 and within the 400 values
# of its history the line lies at y 73 only.
"$host" "$copy" start-audio editor trace-start.png expect-pixel 700,27=FF00FF expect-pixel-now 700,73=000040 \
  editor trace-high.png set Silence=1 expect-pixel 700,73=FF00FF expect-pixel 700,27=000040 editor trace-low.png \
  stop-audio close-editor
# The circular bands (x 600 to 800, y 100 to 300): all bands at 0 show nothing; all at 1 draw the
# outline opaque through the band points 0.46 of the side from the centre (band 0 at 45 degrees
# right of straight down: x 765.05, y 265.05) over a filled inside. The pixel probed is the one
# whose centre lies on the outline (764.5, 265.5); the centre of 765,265 lies 0.64 pixel outside
# it, where the outline's antialiased edge covers the pixel only in part.
"$host" "$copy" editor bands-start.png expect-pixel-now 700,200=000040 expect-pixel-now 764,265=000040 \
  set Band_0=1 set Band_1=1 set Band_2=1 set Band_3=1 expect-pixel 764,265=00FFFF expect-not-pixel 700,200=000040 \
  editor bands-full.png close-editor
# The OpenGL oscilloscope (x 600 to 800, y 300 to 400): the same triggered period as a bright line
# in a glow: at the falling crossing (x 700) the line crosses the middle; below the crest (x 650) the
# bottom stays background. The period stays in place: 200 ms later the same pixels hold (its
# blended edges may move by a shade from tick to tick, so no exact comparison).
"$host" "$copy" sample-rate 48000 start-audio editor glscope-start.png \
  expect-not-pixel 700,350=000040 expect-pixel-now 650,392=000040 expect-not-pixel 650,302=000040 \
  editor glscope-a.png wait 200 expect-not-pixel 700,350=000040 expect-pixel-now 650,392=000040 \
  expect-pixel-now 750,308=000040 expect-not-pixel 750,397=000040 editor glscope-b.png stop-audio close-editor
# The synced ruler (x 600 to 800, y 400 to 460: 4 bars of 4 steps): with 200 pixels only the bars
# get ticks (x 600, 650), the beats (x 612) none; zoomed in by a vertical drag, finer ticks appear.
"$host" "$copy" editor synced-start.png expect-pixel-now 600,401=FFFFFF expect-pixel-now 650,401=FFFFFF \
  expect-pixel-now 612,401=000080 mark-screen drag 700,405 0,100 expect-changed 600,400,200,20 editor synced-zoomed.png \
  expect-different synced-start.png synced-zoomed.png 600,400,200,20 close-editor
# The waveform (x 600 to 800, y 470 to 570, drawn with +1 five pixels above the bottom and -1
# five below the top): the sine's crest a quarter across (x 650) at y 565, its trough (x 750) at
# 475; "WaveForm" 1 draws the square, +1 over the first half; a phase of a quarter brings the
# sine's crest to the left edge.
"$host" "$copy" editor wave-sine.png expect-pixel 650,565=FF00FF expect-pixel 750,475=FF00FF \
  expect-not-pixel 650,475=FF00FF set Wave_Form=1 expect-pixel 625,565=FF00FF expect-pixel 725,475=FF00FF \
  editor wave-square.png set Wave_Form=0 set Wave_Phase=0.25 expect-pixel 601,565=FF00FF editor wave-phase.png \
  close-editor
# The drawbars (x 600 to 800, y 580 to 740, four 20 x 120 pictures 49 pixels apart): a sweep along
# y 620 sets each bar passed over to 0.75 of the height from the top, in one gesture of the four;
# a press at the top of the first bar raises it to 1 (its knob at the top), a double click resets
# it to its default.
"$host" "$copy" editor drawbars-start.png set Draw_1=0 set Draw_2=0 set Draw_3=0 set Draw_4=0 \
  count-edits drag 605,620 160,0 expect-edits 4 - 4 expect Draw_1=0.75 expect Draw_4=0.75 editor drawbars-swept.png \
  click 605,580 expect Draw_1=1 expect-pixel 610,585=964B00 double-click 605,600 expect Draw_1=0.75 \
  editor drawbars-reset.png close-editor
echo "waveform and drawbar checks passed"
