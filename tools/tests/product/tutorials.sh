#!/bin/bash
# The tutorials end to end, in a copy of the product bundle beside the simulator (the copy gets a
# tutorial without a condition, which must not be listed, and a log of the tutorial messages):
# - a new user is asked once whether to take the tour (the question's "No"); a second host is
#   not asked again;
# - with the current preset edited, the settings menu's "Tutorial" shows the list under its
#   category; picking the tour asks first ("Warning"), its "Ok" starts the tour on step 1/5:
#   the panel is dark outside the oscillators and clear inside them, the numbered zone has its
#   badge and, with the mouse resting on it, its tooltip;
# - "Next" sets VCO 1 Pulse Width to 75 % of its range (5 to 95) and opens the library page;
# - the last step's button reads "Close"; closing leaves the panel as it was.
# Arguments: test host, product bundle, work folder, simulator, controllers file.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start_with_simulator "$@"
dir="$work/tutorials"
copy="$dir/$(basename "$bundle")"
rm -rf "$dir"
mkdir -p "$dir"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
resources="$copy/Contents/Resources"
cat > "$resources/gui_xml/tutorials/09_No Condition.xml" <<'XML'
<rootnode><screen title="Nowhere"/></rootnode>
XML
cat > "$resources/log.conf" <<CONF
OutputFile $dir/plugin.log
ExtendedFilename 0
gui notice
CONF
cd "$dir"
run() { # a host with this user's folders, asked the welcome question unless told otherwise
  env -u QUARTONYX_NO_WELCOME XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    "$here/../lib/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" "$@"
}
# Window pixels at 100 %: the welcome question and the warning lie over the panel's gap between the
# master and effects sections at (492, 470) (QNX_SECTION 262A31 over the gap's 1B1D22); the
# question's "No" at (636, 502). The settings menu (567, 20) is answered with its "Tutorial"
# entry by the host. The list (its popup over the gap between two section rows at
# (600, 232)) shows "Panel Tour" at (447, 191); the warning's "Ok" at (732, 510), its button
# (QNX_CELL 2D323B) at (700, 500). On the tour's first step the oscillators (8, 48, 480, 180) are
# clear (their background at (470, 215)) and the mixer's background at (600, 200) is dimmed
# (262A31 under black of alpha 100: 171A1E); the numbered zone's badge (QNX_ACCENT) has its corner
# at (187, 67), its tooltip (180, 150, 300 wide) shows while the mouse rests in the zone (on the
# pulse width's label, (219, 130)). The text box's Next is at (1124, 887). On the second step the
# library page covers the panel: (905, 79) is its browser's background. The fourth step's text box
# shows the morph picture from bitmap/tutorials: its A at (903, 672), its B at (1140, 672).
# Each step of the tour is logged as it shows ("Panel Tour step n/5").
step() { echo "expect-file-line plugin.log Panel.Tour.step.$1/5"; }
run expect-pixel 492,470=262A31 editor welcome.png click 636,502 expect-pixel 492,470=1B1D22 close-editor
mv plugin.log first-start.log
# shellcheck disable=SC2046
run expect-pixel 492,470=1B1D22 mark-screen drag 200,98 0,-20 process 10 expect-changed 180,60,80,80 editor edited.png \
  menu-item Tutorial click 567,20 expect-pixel 600,232=262A31 editor list.png \
  click 447,191 expect-pixel 700,500=2D323B editor warning.png \
  click 732,510 $(step 1) \
  expect-pixel 470,215=262A31 expect-pixel 600,200=171A1E expect-pixel 191,71=E8A33D editor step1.png \
  expect-not-pixel 184,154=E8A33D click 219,130 expect-pixel 184,154=E8A33D editor tooltip.png \
  click 1124,887 $(step 2) process 10 \
  expect-between VCO_1_Pulse_Width=0.77:0.79 expect-pixel 905,79=262A31 editor step2.png \
  click 1124,887 $(step 3) click 1124,887 $(step 4) \
  expect-pixel 903,672=D9534F expect-pixel 1140,672=4A90D9 editor step4.png \
  click 1124,887 $(step 5) editor last.png \
  click 1124,887 expect-pixel 600,200=262A31 editor closed.png \
  expect-same edited.png closed.png 496,236,372,360 \
  close-editor
grep -q "No condition has been specified to go to the next step : Nowhere 09_No Condition" plugin.log \
  || fail "the tutorial without a condition was not reported"
grep -q "step 1/5" plugin.log || fail "the tour did not start on 1/5"
grep -q "step 5/5 (next button: Close)" plugin.log || fail "the last step's button does not read Close"
grep -q "the first-start question is asked" first-start.log || fail "a new user was not asked to take the tour"
! grep -q "the first-start question is asked" plugin.log || fail "the welcome question came again"
echo "tutorials: the welcome question once, the tour played through five steps and closed"
