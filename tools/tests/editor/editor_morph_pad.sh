#!/bin/bash
# The morph pad as a user drags it, end to end: the shipped panel in the test host, processing
# audio as a host does. VCO 1 Pulse Width's B layer is dragged away from A first (Morph stays at
# 0), so that a blend would show; then one drag on the pad up and right. The host's Morph Control
# X and Y follow the pin, and no other host value moves: the pad's X and Y blend nothing, Morph
# alone does.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/e2e_start.sh"
e2e_start "$@"
# Places in the shipped layout at 100 %: E8A33D at (1100,12) once the editor shows; VCO 1 Pulse
# Width's ring 15 to 22 px out of its centre (219,98). The pad is (82,640) to (262,790), its pin
# 16 px: X is (pin's left - 82) / 164 and Y is 1 at the top. A press at (150,700) and a drag of
# (88,-100) leave the pin at X 0.9 and, clamped at the top, Y 1.
"$host" "$bundle" start-audio editor open.png expect-pixel 1100,12=E8A33D expect Morph=0 \
  right-drag 200,98 0,-90 sync list save before.bin \
  drag 150,700 88,-100 expect-between Morph_Control_X=0.89:0.91 expect-between Morph_Control_Y=0.999:1 \
  sync list save after.bin editor dragged.png close-editor > host.out 2> host.err \
  || { cat host.out host.err >&2; fail "the host's checks failed"; }
# The two lists, before and after the pad's drag: every host parameter, one line each.
grep -P '^\d+\t' host.out > lists.txt || true
count=$(wc -l < lists.txt)
[ "$count" -gt 0 ] && [ $((count % 2)) -eq 0 ] || fail "the host listed $count parameter lines, not two lists"
head -n $((count / 2)) lists.txt > before.txt
tail -n $((count / 2)) lists.txt > after.txt
changed=$(diff before.txt after.txt | grep '^>' | cut -f2 | sort | paste -sd, || true)
[ "$changed" = "Morph Control X,Morph Control Y" ] \
  || { diff before.txt after.txt >&2 || true; fail "the pad's drag changed [$changed], not Morph Control X and Y alone"; }
# The saved states hold the layers and the blended values too: the layers differ, and the pad
# changed none of them.
layers=$(python3 "$here/../lib/readback.py" state before.bin Vco1_Pw_A Vco1_Pw_B | awk '{ print $2 }' | paste -sd' ')
awk -v l="$layers" 'BEGIN { split(l, v, " "); exit !(v[2] - v[1] > 0.1) }' \
  || fail "VCO 1 Pulse Width's layers A and B are $layers: the B drag did not set them apart"
python3 "$here/../lib/readback.py" values before.bin > before-state.txt
python3 "$here/../lib/readback.py" values after.bin > after-state.txt
saved=$(diff before-state.txt after-state.txt | grep '^>' | cut -c3- | awk '{ print $1 }' | sort | paste -sd, || true)
[ "$saved" = "MorphCtrl_X,MorphCtrl_X_AUTO,MorphCtrl_Y,MorphCtrl_Y_AUTO" ] \
  || { diff before-state.txt after-state.txt >&2 || true; fail "the pad's drag changed [$saved] in the saved state, not Morph Control X and Y alone"; }
echo "editor_morph_pad: the pad moves Morph Control X and Y and nothing else"
