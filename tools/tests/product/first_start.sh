#!/usr/bin/env bash
# A new user's first start of the editor, as it comes (no flag holds the welcome question back):
# - the editor asks whether to take the tour ("Welcome" over the panel); "Yes" opens the list of
#   tours, whose "Panel Tour" starts on its first step; Escape closes the list as its "X" does;
# - a new host for the same user is not asked again;
# - another new user answers "No": the question closes and leaves the panel, whose controls then
#   take clicks (the header's Library button), and the Library page lists the 14 factory presets
#   the library's first scan found;
# - with two instances in one host only the first editor asks; an answer is kept even when the
#   host dies right after it.
# Usage: first_start.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
as_user() { # a host for the user named first: that user's own configuration and data folders
  local user=$1
  shift
  env -u QUARTONYX_NO_WELCOME XDG_CONFIG_HOME="$work/$user/config" XDG_DATA_HOME="$work/$user/data" \
    "$host" "$bundle" "$@"
}
# Window pixels at 100 %: the question lies over the panel's gap between the master and effects
# sections at (492, 470) (its face 262A31 over the gap's 1B1D22), its "Yes" at (732, 502) and
# "No" at (636, 502). The list of tours covers (600, 232) (262A31) and shows "Panel Tour" at
# (447, 191); the panel's gap (1B1D22) lies there without it. On the tour's first step the
# mixer's background at (600, 200) is dimmed (171A1E) and the numbered zone's badge (E8A33D)
# has its corner at (191, 71). (905, 79) is a knob's track (4A505C) on the panel; the header's
# Library button is at (644, 20). On the Library page row k has its separator line (393E44) at
# y = 397 + 24k over the browser's background (262A31).
welcome=(expect-pixel 492,470=262A31)
as_user first "${welcome[@]}" editor welcome.png click 732,502 expect-pixel 600,232=262A31 editor tours.png \
  click 447,191 expect-pixel 600,200=171A1E expect-pixel 191,71=E8A33D editor tour.png close-editor \
  > first.txt 2>&1 || { cat first.txt; fail "the first start did not ask the question, or Yes gave no tour"; }
as_user yes-escape "${welcome[@]}" click 732,502 expect-pixel 600,232=262A31 key escape \
  expect-pixel 600,232=1B1D22 close-editor > escape.txt 2>&1 || { cat escape.txt; fail "Escape did not close the list of tours"; }
as_user first expect-pixel 905,79=4A505C expect-pixel-now 492,470=1B1D22 close-editor \
  > again.txt 2>&1 || { cat again.txt; fail "the welcome question came again for the same user"; }
as_user second "${welcome[@]}" click 636,502 expect-pixel 492,470=1B1D22 editor no.png \
  click 644,20 expect-pixel 500,709=393E44 expect-pixel 500,733=262A31 editor library.png close-editor \
  > second.txt 2>&1 || { cat second.txt; fail "No did not leave the panel, or the Library did not list the factory presets"; }
# Two instances of one host: the question is the user's, asked by the first editor only.
as_user third add-instance use 0 "${welcome[@]}" click 636,502 expect-pixel 492,470=1B1D22 close-editor \
  use 1 expect-pixel 905,79=4A505C expect-pixel-now 492,470=1B1D22 close-editor \
  > instances.txt 2>&1 || { cat instances.txt; fail "a second instance asked the welcome question again"; }
# A host that dies after the answer (no instance ends): the answer is kept all the same.
as_user fourth "${welcome[@]}" click 636,502 expect-pixel 492,470=1B1D22 stall 120000 > crash.txt 2>&1 &
crashed=$!
prefs="$work/fourth/config/Quartonyx Connect/plugin.pref.xml"
for _ in $(seq 600); do
  grep -q 'name="StartTutoOnLaunch" value="0' "$prefs" 2> /dev/null && break
  kill -0 "$crashed" 2> /dev/null || break
  sleep 0.1
done
kill -9 "$crashed" 2> /dev/null || true
wait "$crashed" 2> /dev/null || true
grep -q 'name="StartTutoOnLaunch" value="0' "$prefs" 2> /dev/null || { cat crash.txt; fail "the answer was not stored when it was given"; }
as_user fourth expect-pixel 905,79=4A505C expect-pixel-now 492,470=1B1D22 close-editor \
  > after-crash.txt 2>&1 || { cat after-crash.txt; fail "the welcome question came again after a crash"; }
echo "first_start: asked once (per user, across instances and a crash); Yes gave the tour (Escape closes its" \
  "list), No the panel and a Library of the 14 factory presets"
