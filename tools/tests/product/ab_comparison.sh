#!/bin/bash
# Opens the editor of a copy of the product bundle whose layout has an A/B comparison and a button
# that switches the two states: a switch brings back the state before the edit, and after the
# editor was closed and opened again the next switch brings the edit back (the states live with
# the instance, not with the editor). The product keeps no undo history (every edit also goes to
# the synthesizer), so the undo of a switch after a reopened editor is checked by the GUI tests.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
copy="$work/ab-comparison/$(basename "$bundle")"
rm -rf "$work/ab-comparison"
mkdir -p "$work/ab-comparison"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
layout="$copy/Contents/Resources/$(basename "$bundle" .vst3)_gui.xml"
cat > "$layout" <<'XML'
<rootnode>
  <components x="0" y="0" w="400" h="200" bg-color="#101010">
    <button title="Switch" x="0" y="0" w="90" h="30" monostable="1" bg-color="#808080"/>
  </components>
  <actions>
    <abcomparison title="AB">
      <multiple_params title="LastVSTParam" param="Steiner_Resonance"/>
      <multiple_params title="LastInternalParam" param="Steiner_Resonance"/>
      <multiple_params title="ABView" param="Hold_AUTO"/>
    </abcomparison>
    <connect src="Switch" signal="MouseDownVoid" dest="AB" slot="SwitchStates"/>
  </actions>
</rootnode>
XML
cd "$work/ab-comparison"
# A is the sound before the edit (cutoff 0.1), B the edited one (0.3): the switch shows A; with the
# editor closed and opened again, the next switch shows B.
"$host" "$copy" set Steiner_Cutoff=0.1 editor ab-before.png \
  set Steiner_Cutoff=0.3 sync \
  click 45,15 expect-between Steiner_Cutoff=0.099:0.101 \
  close-editor editor ab-reopened.png \
  click 45,15 expect-between Steiner_Cutoff=0.299:0.301 \
  close-editor
