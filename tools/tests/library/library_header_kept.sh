#!/usr/bin/env bash
# The result list's header keeps what the user chose from one host to the next, end to end, over
# the factory library (14 presets, five of them featured):
# - a first host, nothing stored: the header's featured and liked buttons clicked on, the list
#   shows the featured presets first; the third column's type is then stored as the bank (as the
#   layouts with a type menu store it);
# - a second host, same home: both buttons show on at first show and the list starts with the
#   featured presets; the third column shows the bank; a click on its title sorts by it (the
#   buttons go off) and stores the bank again, not the designer;
# - a third host: the buttons stay off and the third column still shows the bank.
# Usage: library_header_kept.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
prefs="$XDG_CONFIG_HOME/Quartonyx Connect/plugin.pref.xml"

# Window pixels: the header's Library button (644, 20); (905, 79) a knob's track on the panel
# (4A505C), the browser's background on the page (262A31); the last row's separator (500, 709)
# (393E44) once the library is listed. The list's header: the liked button (49, 357) and the
# featured button (262, 357), E8A33D while on and A9AFBA while off; the third column's title
# (588, 357). The first row's featured badge (262, 387) is drawn (E6E8EC) when that row is a
# featured preset, on the list's background (262A31) otherwise.
open_library=(expect-pixel 905,79=4A505C click 644,20 expect-pixel 905,79=262A31 expect-pixel 500,709=393E44)
stored() { # preference: its stored text, "none" without one
  local value
  value=$(grep -o "name=\"Pref_presetbrowserresultlist_$1\" value=\"[^\"]*\"" "$prefs" | sed 's/.*value="//; s/"$//' || true)
  echo "${value:-none}"
}
# third_end <png>: the last column of the third column's title that holds its bright text (the
# title "DESIGNER" reaches further right than "BANK").
third_end() {
  python3 "$(dirname "$0")/../lib/png_area.py" "$1" "552,350,120,14 columns bright 120" | awk '{ print $3 }'
}

"$host" "$bundle" "${open_library[@]}" expect-pixel 262,357=A9AFBA expect-pixel 262,387=262A31 \
  click 262,357 expect-pixel 262,357=E8A33D expect-pixel 262,387=E6E8EC \
  click 49,357 expect-pixel 49,357=E8A33D editor first.png close-editor > first.out 2>&1 ||
  { cat first.out >&2; fail "the first host did not turn the featured and liked order on"; }
designer_end=$(third_end first.png)
[ "$(stored featured) $(stored favorites)" = "1 1" ] ||
  fail "stored after the first host: featured $(stored featured), liked $(stored favorites)"
sed -i 's|</rootnode>|\t<guiStr name="Pref_presetbrowserresultlist_column2_type" value="1"/>\n&|' "$prefs"
[ "$(stored column2_type)" = 1 ] || fail "the bank could not be stored as the third column's type"

"$host" "$bundle" "${open_library[@]}" expect-pixel 262,357=E8A33D expect-pixel 49,357=E8A33D \
  expect-pixel 262,387=E6E8EC editor second.png click 588,357 expect-pixel 262,357=A9AFBA \
  expect-pixel 49,357=A9AFBA close-editor > second.out 2>&1 ||
  { cat second.out >&2; fail "the second host did not show the header as the first left it"; }
bank_end=$(third_end second.png)
[ "$bank_end" -lt "$designer_end" ] ||
  fail "the third column's title did not show the bank (its text ends at x $bank_end, the designer's at $designer_end)"
[ "$(stored column2_type) $(stored featured) $(stored favorites)" = "1 0 0" ] ||
  fail "stored after the title click: type $(stored column2_type), featured $(stored featured), liked $(stored favorites)"

"$host" "$bundle" "${open_library[@]}" expect-pixel 262,357=A9AFBA expect-pixel 49,357=A9AFBA editor third.png \
  close-editor > third.out 2>&1 || { cat third.out >&2; fail "the third host did not show the buttons off"; }
[ "$(third_end third.png)" -lt "$designer_end" ] || fail "the third host's third column does not show the bank"
echo "library_header_kept: the featured and liked buttons and the third column's bank came back in new hosts," \
  "and a click on the bank's title stored the bank"
