#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout shows, as background images, the
# drawings and the GIF that the toolkit's readers did not survive (a "use" naming itself, a long
# dashed line, coordinates beyond the int range, text under a transform that nearly collapses an
# axis or whose factor is no number, text stretched 25 times along one axis, an LZW code size of
# 13) beside a good drawing and a good GIF: the editor opens, the good
# images are drawn and the others left out.
# Arguments: test host, product bundle, folder of the damaged files, work folder.
set -euo pipefail
host="$1"
bundle="$2"
hostile="$3"
work="$4"
copy="$work/hostileimages/$(basename "$bundle")"
rm -rf "$work/hostileimages"
mkdir -p "$work/hostileimages"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
images="$copy/Contents/Resources/images"
damaged=(svg_use_refers_to_itself.svg svg_long_dashed_line_memory.svg svg_text_x_1e10.svg svg_rect_width_1e12.svg
         svg_singular_transform_text.svg svg_transform_non_numeric_scale_factor.svg
         svg_text_scale_25_edgetable_memcpy_overlap.svg gif_lzw_code_size_13.gif)
for name in "${damaged[@]}"; do
  cp "$hostile/$name" "$images/"
done
cat > "$images/good.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" height="40" fill="#FF0000"/></svg>
SVG
# A 1 by 1 GIF of colour 3366CC.
printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x33\x66\xCC\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;' \
  > "$images/good.gif"
components=""
x=10
for name in "${damaged[@]}" good.svg good.gif; do
  components="$components<smartcomponent title=\"Image_$x\" x=\"$x\" y=\"10\" w=\"40\" h=\"40\" bg-image=\"images/$name\"/>"
  x=$(( x + 50 ))
done
layout="$copy/Contents/Resources/$(basename "$bundle" .vst3)_gui.xml"
cat > "$layout" <<XML
<rootnode>
  <components x="0" y="0" w="500" h="100" bg-color="#1B1D22">$components</components>
</rootnode>
XML
cd "$work"
"$host" "$copy" editor hostile-images.png expect-pixel 30,30=1B1D22 expect-pixel 130,30=1B1D22 expect-pixel 230,30=1B1D22 \
  expect-pixel 280,30=1B1D22 expect-pixel 330,30=1B1D22 expect-pixel 380,30=1B1D22 \
  expect-pixel 430,30=FF0000 expect-pixel 480,30=3366CC close-editor
