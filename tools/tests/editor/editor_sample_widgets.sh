#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout shows the sample widgets (a file
# drop target, a waveform viewer with no sample yet, and a mini file browser over a folder of its
# own, whose entries belong to it and are no components), and checks them as a user sees them:
# each draws in its colours (the drop target its resting colour, no drag being under way), and a
# click on the browser opens its menu, which Escape closes again leaving the browser as it was;
# its "Open..." shows a file chooser ("Find a file") that the editor's closing takes away (the host
# then ends cleanly).
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
copy="$work/sample-widgets/$(basename "$bundle")"
rm -rf "$work/sample-widgets"
mkdir -p "$work/sample-widgets"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
resources="$copy/Contents/Resources"
layout="$resources/$(basename "$bundle" .vst3)_gui.xml"
# The gallery's own parameter: the path of the sample the browser chooses and the waveform shows.
params="$resources/$(basename "$bundle" .vst3).xml"
sed -i 's|^\(\s*\)<param name="MatrixAssign" |\1<param name="GallerySample" display_name="Gallery Sample" datasize="1024" datainittype="byte" datainitval="0" transmittedtoprocessor="0" savedinstate="0" savedinpreset="0" notsetmodified="1" midiassignable="0"/>\n&|' "$params"
grep -q 'name="GallerySample"' "$params" || { echo "editor_sample_widgets: no gallery parameter" >&2; exit 1; }
cat > "$layout" <<'XML'
<rootnode>
  <components x="0" y="0" w="400" h="300" bg-color="#101010">
    <filedroptarget title="Drop" x="0" y="0" w="200" h="100" bg-color="#203040" fg-color="#405060"
                    fg-color-drag="#FFFF00" use-bg-color="1" accept-file="1" wildcard="*.wav"/>
    <samplewaveformviewer title="Wave" param="GallerySample" x="200" y="0" w="200" h="100" bg-color="#300000" curve-color="#00FF00"/>
    <mini_file_browser title="Browser" param="GallerySample" x="0" y="150" w="400" h="30" bg-color="#003000" text-color="#FFFFFF"
                       empty-selection-text="No kit" extension="wav">
      <folder title="Kits" path="Kits" create-if-doesnt-exist="1"/>
      <separator title="Gap"/>
      <open title="Open"/>
    </mini_file_browser>
  </components>
</rootnode>
XML
cd "$work/sample-widgets"
XDG_DATA_HOME="$work/sample-widgets/data" "$host" "$copy" editor widgets.png \
  expect-pixel 5,5=405060 expect-pixel 395,5=300000 expect-pixel 395,155=003000 \
  click 200,165 expect-popup editor browser-menu.png key escape expect-no-popup \
  expect-pixel 395,155=003000 editor widgets-after.png \
  click 200,165 expect-popup key down key return expect-no-popup window Find_a_file editor chooser-open.png \
  window editor \
  close-editor
