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
host="$1"
bundle="$2"
work="$3"
simulator="$4"
controllers="$5"
here=$(cd "$(dirname "$0")" && pwd)
dir="$work/tutorials"
copy="$dir/$(basename "$bundle")"
rm -rf "$dir"
mkdir -p "$dir"
cp -r "$bundle" "$copy"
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
fail() { echo "tutorials: $*" >&2; exit 1; }
run() { # a host with this user's folders, asked the welcome question unless told otherwise
  env -u QUARTONYX_NO_WELCOME XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    "$here/with_simulator.sh" "$simulator" "$controllers" -- "$host" "$copy" "$@"
}
# Places at 100 %: the welcome question and the warning share the popups' place; the settings
# menu at (567, 20); the tutorial text box's Close, Prev and Next at (932, 887), (1032, 887) and
# (1124, 887); VCO 1 Pulse Width's knob at (219, 98) in the oscillators (8, 48, 480, 180); the
# mixer's background at (600, 200) (262A31 unless dimmed); the numbered zone (190, 70, 58, 72)
# with its badge at its top-left corner and its tooltip below it.
. "$here/tutorials_places.sh"

run wait 4000 editor welcome.png expect-pixel "$WELCOME_PIXEL" click "$WELCOME_NO" wait 500 close-editor
mv plugin.log first-start.log
run wait 4000 editor no-welcome.png expect-not-pixel "$WELCOME_PIXEL" \
  drag 200,98 0,-20 process 10 wait 500 editor edited.png \
  click 567,20 wait 600 editor settings-menu.png click "$MENU_TUTORIAL" wait 800 editor list.png \
  expect-pixel "$LIST_PIXEL" click "$LIST_TOUR" wait 800 editor warning.png expect-pixel "$WARNING_PIXEL" \
  click "$WARNING_OK" wait 1000 editor step1.png \
  expect-pixel 30,200=262A31 expect-not-pixel 600,200=262A31 expect-pixel 191,71=E8A33D \
  click 219,130 wait 800 editor tooltip.png expect-pixel "$TOOLTIP_PIXEL" \
  click 1124,887 wait 1000 process 10 wait 300 editor step2.png \
  expect-between VCO_1_Pulse_Width=0.77:0.79 expect-pixel 905,79=262A31 \
  click 1124,887 wait 600 click 1124,887 wait 600 click 1124,887 wait 800 editor last.png \
  click 1124,887 wait 800 editor closed.png expect-pixel 600,200=262A31 expect-same edited.png closed.png 496,236,372,360 \
  close-editor
grep -q "No condition has been specified to go to the next step : Nowhere 09_No Condition" plugin.log \
  || fail "the tutorial without a condition was not reported"
grep -q "step 1/5" plugin.log || fail "the tour did not start on 1/5"
grep -q "step 5/5 (next button: Close)" plugin.log || fail "the last step's button does not read Close"
grep -q "the first-start question is asked" first-start.log || fail "a new user was not asked to take the tour"
! grep -q "the first-start question is asked" plugin.log || fail "the welcome question came again"
echo "tutorials: the welcome question once, the tour played through five steps and closed"
