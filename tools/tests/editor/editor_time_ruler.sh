#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout shows a time ruler over two
# coloured halves of its content, and checks it as a user sees it: the band's ticks, a vertical drag
# in the band zooms in about the press (screenshots), a horizontal drag scrolls the zoomed content
# and a double click shows the whole scale again.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
copy="$work/time-ruler/$(basename "$bundle")"
rm -rf "$work/time-ruler"
mkdir -p "$work/time-ruler"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
layout="$copy/Contents/Resources/$(basename "$bundle" .vst3)_gui.xml"
cat > "$layout" <<'XML'
<rootnode>
  <components x="0" y="0" w="400" h="300" bg-color="#101010">
    <smartcomponent title="View" x="0" y="0" w="400" h="200" bg-color="#202020">
      <timeruler title="Ruler" x="0" y="0" w="400" h="200" max_time="10" ruler_height="20" zoom_reset="1"
                 bg-color="#000080" fg-color="#FFFFFF">
        <smartcomponent title="Early" x="0" y="20" w="200" h="180" bg-color="#FF0000"/>
        <smartcomponent title="Late" x="200" y="20" w="200" h="180" bg-color="#00FF00"/>
      </timeruler>
    </smartcomponent>
  </components>
</rootnode>
XML
cd "$work/time-ruler"
# The ruler shows its whole scale: the tick of time 0 at x 0 over the band, the early half red and
# the late half green. Dragging down 100 pixels from x 10 zooms in about x 10 (1.1 per 10 pixels
# beyond the dead zone): x 250 shows the early half. Dragging 300 pixels left scrolls to later
# times: x 180 shows the late half. A double click resets the zoom.
"$host" "$copy" editor ruler-before.png \
  expect-pixel 0,2=FFFFFF expect-pixel 60,2=000080 \
  expect-pixel 250,100=00FF00 expect-pixel 180,100=FF0000 \
  drag 10,10 0,100 expect-pixel 250,100=FF0000 expect-pixel 60,2=000080 editor ruler-zoomed.png \
  drag 390,10 -300,0 expect-pixel 180,100=00FF00 editor ruler-scrolled.png \
  double-click 200,10 expect-pixel 180,100=FF0000 expect-pixel 250,100=00FF00 editor ruler-reset.png \
  close-editor
