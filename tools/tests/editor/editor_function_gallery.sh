#!/bin/bash
# The function editor the product has no parameters for, in a gallery: a copy of the product bundle
# with a layout of its own and the editor's fixture parameters (the 868-byte function block, the
# grid, snap, sustain and drawing roles), opened in the test host and used as a user would:
# - a fresh editor shows its default point; a click a quarter across and three quarters up adds a
#   point there (the block then holds 2 points, the new one near (0.25, 0.75)), shown again when a
#   new instance restores the saved state;
# - "Delete point" chosen in the point's menu (with its keys: the menu takes no click in its
#   first quarter second, and nothing it shows tells when that has passed) leaves one point;
# - steps drawn over four of eight columns are one host gesture;
# - a drag of the cursor lands exactly on a step of its parameter;
# - a vertical drag on the LFO screen past its dead zone raises its shape edit by 1/600 a pixel;
# - the first-generation widgets (asked for everywhere in this gallery): a drag of the equaliser's
#   third handle raises its gain in one gesture of the band's three parameters; the velocity curve
#   menu, driven by its keys, loads the factory curve "soft", saves the curve as "test" in the user
#   folder and refuses "../evil"; files of one point or of "x=abc" are logged and keep the curve.
# The block is read back from the saved state (its bytes follow the parameter's name and size).
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3/function-gallery"
tests=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$bundle" .vst3)
copy="$work/$(basename "$bundle")"
rm -rf "$work"
mkdir -p "$work"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
params="$copy/Contents/Resources/$name.xml"
fragments="$work/fragments"
mkdir -p "$fragments"

# ---- Fixture parameters ----
{
  echo '  <item_list name="GalleryFnColumns"><item text="1"/><item text="2"/><item text="4"/><item text="8"/><item text="16"/></item_list>'
  echo '  <item_list name="GalleryFnDraw"><item text="Off"/><item text="Steps"/><item text="Rise"/><item text="Fall"/></item_list>'
  echo '  <item_list name="GalleryFnPoints"><item text="" from="0" to="7"/></item_list>'
  echo '  <item_list name="GalleryCursorSteps"><item text="A"/><item text="B"/><item text="C"/><item text="D"/><item text="E"/></item_list>'
  echo '  <item_list name="GalleryVelCount"><item text="" from="0" to="8"/></item_list>'
} > "$fragments/lists.xml"
listed() { # name, display name, default item, item list
  printf '      <param name="%s" display_name="%s" default_item="%s" transmittedtoprocessor="0" midiassignable="0"><item_list name="%s"/></param>\n' \
    "$1" "$2" "$3" "$4"
}
{
  echo '    <block name="" group_name="Gallery">'
  listed Fn_Columns "Fn Columns" 4 GalleryFnColumns
  listed Fn_Draw "Fn Draw" 0 GalleryFnDraw
  listed Fn_Sustain "Fn Sustain" 0 GalleryFnPoints
  listed Cursor_Steps "Cursor Steps" 0 GalleryCursorSteps
  echo '      <param name="Fn_Snap" display_name="Fn Snap" defaultvalnorm="0" transmittedtoprocessor="0" midiassignable="0"/>'
  echo '      <param name="Lfo_ShapeEdit" display_name="Lfo ShapeEdit" defaultvalnorm="0.2" transmittedtoprocessor="0" midiassignable="0"/>'
  echo '      <param name="Lfo_Shape" display_name="Lfo Shape" defaultvalnorm="0" transmittedtoprocessor="0" midiassignable="0"/>'
  plain() { printf '      <param name="%s" display_name="%s" defaultvalnorm="%s" transmittedtoprocessor="0" midiassignable="0"/>\n' "$1" "$1" "$2"; }
  # The first-generation equaliser: per band frequency, gain, (width), switch; every band on at 0 dB.
  i=1
  for value in 0 0.5 1 0.3 0.5 0.5 1 0.5 0.5 0.5 1 0.7 0.5 1; do plain "Eq_$i" "$value"; i=$((i + 1)); done
  # The first-generation velocity editor: 128 note velocities, the point count, 8 x/y pairs.
  for i in $(seq 1 128); do plain "Vel_Note$i" 0; done
  listed Vel_Count "Vel Count" 2 GalleryVelCount
  # Stored: the diagonal (the second point top right).
  for i in $(seq 1 16); do plain "Vel_Point$i" "$([ "$i" = 3 ] || [ "$i" = 4 ] && echo 1 || echo 0)"; done
  echo '    </block>'
} > "$fragments/vst.xml"
{
  echo '    <block name="" group_name="Gallery">'
  echo '      <param name="Fn_Data" datasize="868" transmittedtoprocessor="0"/>'
  echo '    </block>'
} > "$fragments/internal.xml"
awk -v lists="$fragments/lists.xml" -v vst="$fragments/vst.xml" -v internal="$fragments/internal.xml" '
  /^[[:space:]]*<vst>/ { while ((getline line < lists) > 0) print line; print; while ((getline line < vst) > 0) print line; next }
  /^[[:space:]]*<\/internal>/ { while ((getline line < internal) > 0) print line }
  { print }' "$params" > "$params.new"
mv "$params.new" "$params"
grep -q 'name="Fn_Data"' "$params"

# ---- The gallery layout: a 400 x 200 editor, 20-pixel points (margin 10, inner 380 x 180) ----
cat > "$copy/Contents/Resources/${name}_gui.xml" <<'XML'
<rootnode>
  <components x="0" y="0" w="640" h="600" bg-color="#00000000">
    <opengl-smartcomponent title="Background" x="0" y="0" w="640" h="600" bg-color="#000000">
      <paramdata-functioneditor title="Fn" x="10" y="10" w="400" h="200" point-size="20" segment-handle-size="14"
                                points-limit="32" curve-color="#FFFF0000" grid-color="#FF303030">
        <multiple_params param="Fn_Data" title="function-data"/>
        <multiple_params param="Fn_Columns" title="horizontal-grid"/>
        <multiple_params param="Fn_Snap" title="snap-to-grid"/>
        <multiple_params param="Fn_Sustain" title="sustain-point"/>
        <multiple_params param="Fn_Draw" title="draw-mode"/>
      </paramdata-functioneditor>
      <cursor title="Cur" x="10" y="225" w="100" h="20" param="Cursor_Steps" horizontal="1" margin-left="10"
              margin-right="10" cursor-color="#FF00FF00" upper-overlay-color="#FF404040"/>
      <lfoscreen title="Lfo" x="430" y="10" w="200" h="200" fg-color="#FFFFFF00" border-color="#FF808080">
        <multiple_params param="Lfo_ShapeEdit" title="ShapeEdit"/>
        <multiple_params param="Lfo_Shape" title="Shape"/>
      </lfoscreen>
      <param-eq title="Eq" x="10" y="280" w="300" h="160" color="#FFFF8000">
        EQ_PARAMS
      </param-eq>
      <browsablevelocityeditor title="Vel" x="330" y="270" w="300" h="320" browser-text-color="#FFFFFFFF"
                               browser-hover-color="#FF404080">
        <button title="Vel List Button" x="0" y="0" w="100" h="30" bg-color="#FF404040" text="Curves"/>
        <velocitycurveeditor title="Vel Editor" x="0" y="40" w="240" h="240" fg-color="#FFFFFFFF">
          VEL_PARAMS
        </velocitycurveeditor>
      </browsablevelocityeditor>
    </opengl-smartcomponent>
  </components>
</rootnode>
XML
gui="$copy/Contents/Resources/${name}_gui.xml"
eqParams=$(for i in $(seq 1 14); do printf '<multiple_params param="Eq_%s"/>' "$i"; done)
velParams=$( (for i in $(seq 1 128); do printf '<multiple_params param="Vel_Note%s"/>' "$i"; done
  printf '<multiple_params param="Vel_Count"/>'
  for i in $(seq 1 16); do printf '<multiple_params param="Vel_Point%s"/>' "$i"; done) )
sed -i -e "s|EQ_PARAMS|$eqParams|" -e "s|VEL_PARAMS|$velParams|" "$gui"
# One factory curve, so the menu's first entry is known; the user folder lies in the work folder.
factory="$copy/Contents/Resources/vel_profiles/Factory"
find "$factory" -name '*.vel' ! -name soft.vel -delete
[ -f "$factory/soft.vel" ] || { echo "the bundle holds no factory curve soft.vel"; exit 1; }
export XDG_DATA_HOME="$work/data"
export QNX_FIRST_GENERATION_WIDGETS=1
user="$XDG_DATA_HOME/Korvane/vel_profiles/User"
# The plug-in's log: errors of the layout and of the widgets.
cat > "$copy/Contents/Resources/log.conf" <<CONF
OutputFile $work/plugin.log
ExtendedFilename 0
gui error
parameters error
description error
midi error
CONF
cd "$work"

# block <state file>: the function block's count and points as "count x0 y0 x1 y1 ...".
block() {
  PYTHONPATH="$tests/../lib" python3 - "$1" <<'PY'
import struct, sys
from readback import state_data
# In the component's state the parameter's name, its size and then the block's raw bytes.
data = state_data(sys.argv[1])
at = data.find(b" Fn_Data 868 ")
if at < 0:
    sys.exit("no Fn_Data block in the state")
raw = bytes(data[at + 13:at + 13 + 868])
count = struct.unpack_from("<I", raw, 0)[0]
values = [count] + [round(v, 3) for i in range(min(count, 72)) for v in struct.unpack_from("<ff", raw, 4 + 12 * i)]
print(" ".join(str(v) for v in values))
PY
}

# Window pixels: the editor at (10, 10); its inner area from (20, 20), 380 x 180. The default point
# is in the middle at the bottom (210, 200); a quarter across and three quarters up is (115, 65).
# The cursor at (10, 225), 100 x 20, its travel from x 20 to 100 over five steps (20 px a step): the
# bar starts at x 20; 23 px right lands on step 1 (x 40), a drag past the end on the last step.
# The LFO screen at (430, 10): the host drags in ten steps, 125 px up reaching 12 (ignored), then 25
# (the vertical axis chosen, nothing moved), then 100 px more: ShapeEdit 0.2 + 100/600.
"$host" "$copy" editor fn-open.png \
  expect-pixel 210,200=FFFFFF \
  click 115,65 expect-not-pixel 115,65=000000 save state-added.bin editor fn-added.png \
  reopen load state-added.bin editor fn-reopened.png expect-pixel 210,200=FFFFFF expect-pixel 115,65=FFFFFF \
  ctrl-click 115,65 expect-popup key down key return expect-no-popup expect-not-pixel 115,65=FFFFFF save state-deleted.bin \
  editor fn-deleted.png \
  set Fn_Draw=0.34 sync count-edits drag 75,110 190,0 expect-edits 1 - 1 save state-drawn.bin \
  editor fn-drawn.png \
  expect Cursor_Steps=0 drag 20,235 23,0 expect Cursor_Steps=0.25 drag 40,235 200,0 expect Cursor_Steps=1 \
  expect-pixel 100,235=00FF00 editor cursor.png \
  drag 530,180 0,-125 expect Lfo_ShapeEdit=0.366667 editor lfo.png close-editor

# The equaliser at (10, 280), 300 x 160: plot from x 35 (255 wide), y 5 (141 high). The third
# handle (2018 Hz, 0 dB) at x 10 + floor(35 + 255 ln(2018 / 12) / ln(20000 / 12)), y 280 + 75.
eqx=$(python3 -c "import math; print(10 + math.floor(35 + 255 * math.log(2018 / 12) / math.log(20000 / 12)))")
# The velocity editor at (330, 310), 240 x 240 with 40-pixel points: the curve through the point
# centres, from (350, 530) to (550, 330); soft's middle point (0.5, 0.7) has its centre at (450, 390).
"$host" "$copy" editor eq-open.png expect-pixel "$eqx,355=FF8000" \
  count-edits drag "$eqx,355" 0,-30 expect-edits 3 - 3 expect Eq_9=0.716312 expect-between Eq_8=0.49:0.51 editor eq-dragged.png \
  expect-not-pixel 450,390=FFFFFF \
  click 380,285 expect-popup key down key return expect-no-popup expect-pixel 450,390=FFFFFF editor vel-soft.png \
  click 380,285 expect-popup key up key return expect-no-popup window Save_current_velocity_curve click 200,100 key ctrl+a type test key return \
  expect-file-line "$user/test.vel" "<velocity-curve-point" \
  window editor click 380,285 expect-popup key up key return expect-no-popup window Save_current_velocity_curve click 200,100 key ctrl+a \
  type ../evil key return sync key escape sync \
  window editor close-editor
[ -f "$user/test.vel" ] || { echo "Save As test wrote no $user/test.vel"; ls -R "$work/data" || true; exit 1; }
points=$(grep -c '<velocity-curve-point' "$user/test.vel")
[ "$points" = 5 ] || { echo "test.vel holds $points points, expected soft's 5"; cat "$user/test.vel"; exit 1; }
if find "$work" -name 'evil*' | grep -q .; then echo "../evil was written: $(find "$work" -name 'evil*')"; exit 1; fi
# Bad files beside the factory curve: each loads after soft, is logged and keeps soft's curve.
for bad in one word; do
  rm -f "$user"/*.vel
  case $bad in
    one) printf '<?xml version="1.0"?>\n<rootnode><velocity-curve-point x="0" y="0"/></rootnode>\n' > "$user/$bad.vel" ;;
    word) printf '<?xml version="1.0"?>\n<rootnode><velocity-curve-point x="x=abc" y="0"/><velocity-curve-point x="1" y="1"/></rootnode>\n' > "$user/$bad.vel" ;;
  esac
  : > "$work/plugin.log"
  "$host" "$copy" editor "vel-$bad-open.png" click 380,285 expect-popup key down key return expect-no-popup \
    expect-pixel 450,390=FFFFFF \
    click 380,285 expect-popup key down key down key return expect-no-popup \
    expect-file-line "$work/plugin.log" "Error on parse midi config file .*$bad.vel" expect-pixel 450,390=FFFFFF editor "vel-$bad.png" \
    close-editor
  grep -q "Error on parse midi config file .*$bad.vel" "$work/plugin.log" ||
    { echo "the curve file $bad.vel was not logged"; cat "$work/plugin.log"; exit 1; }
done

read -r -a added <<< "$(block state-added.bin)"
[ "${added[0]}" = 2 ] || { echo "after the click the block holds ${added[0]} points, expected 2"; exit 1; }
python3 -c "import sys; x, y = float(sys.argv[1]), float(sys.argv[2]); sys.exit(0 if abs(x - 0.25) < 0.01 and abs(y - 0.75) < 0.01 else 1)" \
  "${added[1]}" "${added[2]}" || { echo "the new point is at (${added[1]}, ${added[2]}), expected near (0.25, 0.75)"; exit 1; }
read -r -a deleted <<< "$(block state-deleted.bin)"
[ "${deleted[0]}" = 1 ] || { echo "after Delete point the block holds ${deleted[0]} points, expected 1"; exit 1; }
read -r -a drawn <<< "$(block state-drawn.bin)"
[ "${drawn[0]}" -ge 9 ] || { echo "the drawn steps left ${drawn[0]} points"; exit 1; }
echo "function gallery checks passed"
