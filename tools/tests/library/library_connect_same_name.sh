#!/usr/bin/env bash
# A sound read at Connect whose name two banks of the library hold: "Copy 10", copied by hand into
# two banks, each file with a comment of its own; the one of the other bank also has the subtype
# Plucked Bass and the genre Techno, which the synthesizer's record cannot carry. A first home
# (Bank 2 only) loads its Copy 10 while connected, which puts it in the synthesizer's edit buffer.
# Then two fresh homes connect and read it; the synthesizer's record names the preset but not its
# bank, which the read preset takes as User.
# - Banks "Bank 1" and "Bank 2": the read preset is known by neither file (either may be another
#   sound): no row is the current one, and a comment typed in the info panel writes no file.
# - Banks "User" and "Bank 2": the read preset is the one of the bank User and name Copy 10; a
#   comment typed in the panel is added to that file, which keeps its own comment, subtype and
#   genre and takes nothing of the synthesizer's record.
# Usage: library_connect_same_name.sh <test host> <bundle> <work folder> (run by with_simulator.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
mkdir -p "$work"
seed "Copy 10" "Bank 1" 0.5
seed "Copy 10" "Bank 2" 0.25
# Saved by the user, as Save As writes them: not factory presets. Bank 2's file has a comment of
# its own and neither a subtype nor a genre.
sed -i "s|7 Unknown 0 0 0 0 1 0 |7 Unknown 0 0 0 0 0 0 |" "$user"/*/*
sed -i -e "s|34 Squelchy line; turn the resonance.|16 The second bank.|" \
  -e "s#33 Genres,Techno;Styles,Acid|Bright;#19 Styles,Acid|Bright;#" -e "s|7 Subtype 12 Plucked Bass ||" \
  -e "s| 0 0 3 0 0 0 15 Characteristics| 0 0 2 0 0 0 15 Characteristics|" "$user/Bank 2/Copy 10"
# The homes that connect: <home>/data and <home>/config; each one's user banks in $banks_<home>.
library_of() { # home
  echo "$work/$1/data/Korvane/Presets/Quartonyx Connect/User"
}
banks_two=$(library_of two)
banks_user=$(library_of user)
mkdir -p "$banks_two" "$banks_user"
cp -r "$user/Bank 1" "$user/Bank 2" "$banks_two/"
cp -r "$user/Bank 2" "$banks_user/"
cp -r "$user/Bank 1" "$banks_user/User"
sed -i "s|7 Copy 10 6 Bank 1|7 Copy 10 4 User|" "$banks_user/User/Copy 10"
rm -r "$user/Bank 1"
bank_one=$(cat "$banks_two/Bank 1/Copy 10")
logging_copy "$bundle" "preset info"
cd "$work"
trap keep_simulator_log EXIT

# Places at 100 %: Connect (1128, 20); the header's Library button (643, 20); the page's search
# field (100, 68) 323740 once the page shows, its User button (665, 68); row k of the list centred
# at y = 387 + 24k, 4A505C when current, its lower edge (500, 397 + 24k) the list's background
# (262A31) below the last row. The panel's comment box (1000, 358) ends its edit on a click on the
# panel's title (900, 65). The browser logs each load's file and row ("load report ...").
two_rows=(click 643,20 expect-pixel 100,68=323740 click 665,68 expect-not-pixel 500,421=262A31
  expect-pixel 500,445=262A31)
comment=(click 1000,358 key ctrl+End type " Typed." click 900,65)
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
"$host" "$copy" editor first.png click 1128,20 "${synth_ready[@]}" \
  click 643,20 expect-pixel 100,68=323740 click 665,68 expect-not-pixel 500,397=262A31 \
  expect-pixel 500,421=262A31 sim-mark double-click 700,387 expect-pixel 700,387=4A505C \
  sim-log "memory: preset written to bank 127 program 127" close-editor > first.out 2>&1 \
  || { cat first.out >&2; fail "the first home did not put Bank 2's Copy 10 on the synthesizer"; }

export XDG_DATA_HOME="$work/two/data" XDG_CONFIG_HOME="$work/two/config"
"$host" "$copy" file-mark "$log" click 1128,20 expect-file-line "$log" 'load report .*/User/User/Copy 10": row -1$' \
  "${two_rows[@]}" expect-not-pixel 700,387=4A505C expect-not-pixel 700,411=4A505C editor two.png \
  "${comment[@]}" editor two-typed.png close-editor > two.out 2>&1 \
  || { cat two.out >&2; grep 'load report' "$log" >&2 || true; fail "with Bank 1 and Bank 2, Connect tied the sound to a file"; }
[ "$(cat "$banks_two/Bank 1/Copy 10")" = "$bank_one" ] || fail "the comment typed after Connect rewrote Bank 1's Copy 10"

export XDG_DATA_HOME="$work/user/data" XDG_CONFIG_HOME="$work/user/config"
"$host" "$copy" file-mark "$log" click 1128,20 expect-file-line "$log" 'load report .*/User/User/Copy 10": row [0-9]' \
  "${two_rows[@]}" editor user.png "${comment[@]}" \
  expect-file-line "$banks_user/User/Copy 10" "Squelchy line; turn the resonance[.] Typed[.]" editor user-typed.png \
  close-editor > user.out 2>&1 \
  || { cat user.out >&2; grep 'load report' "$log" >&2 || true; fail "with User and Bank 2, the comment did not reach User's Copy 10"; }
# Nothing but the comment changed: the typed words and the comment's length.
expected=$(sed -e "s|34 Squelchy line; turn the resonance.|41 Squelchy line; turn the resonance. Typed.|" \
  -e "s|7 Copy 10 6 Bank 1|7 Copy 10 4 User|" <<< "$bank_one")
[ "$(cat "$banks_user/User/Copy 10")" = "$expected" ] || {
  diff <(tr ' ' '\n' <<< "$expected") <(tr ' ' '\n' < "$banks_user/User/Copy 10") >&2 || true
  fail "User's Copy 10 took more than the comment typed"
}
[ "$(cat "$banks_two/Bank 2/Copy 10")" = "$(cat "$banks_user/Bank 2/Copy 10")" ] || fail "Bank 2's Copy 10 was rewritten"
echo "library_connect_same_name: after Connect, a name two banks hold tied the sound to no file of"
echo "library_connect_same_name: another bank, and a comment reached the User bank's file alone"
