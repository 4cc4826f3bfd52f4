#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout names a parameter that does not
# exist: the editor must open and show the error screen (a black box over the darkened GUI).
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
copy="$work/broken/$(basename "$bundle")"
rm -rf "$work/broken"
mkdir -p "$work/broken"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
layout="$copy/Contents/Resources/$(basename "$bundle" .vst3)_gui.xml"
cat > "$layout" <<'XML'
<rootnode>
  <components x="0" y="0" w="400" h="300">
    <knob title="Broken" param="NoSuchParameter" x="10" y="10" w="60" h="60"/>
  </components>
</rootnode>
XML
cd "$work"
"$host" "$copy" editor broken.png expect-pixel 200,215=000000 expect-pixel 10,290=131313 close-editor
