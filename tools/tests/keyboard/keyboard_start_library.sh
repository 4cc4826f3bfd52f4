#!/usr/bin/env bash
# A controller keyboard attached as the plug-in starts for the first time, end to end, as a user
# met it: the "Clavix mk3" beside a plug-in host's instance whose library is new (2,000 user
# presets beside the factory ones, so that the start's library pass runs a while). The keyboard's
# screen shows the current preset ("Init") as soon as the instance has started, before anything
# was browsed; the encoder turned once while the library pass still runs shows the first preset
# ("Acid Line", the one the header's first Next loads) once the pass has listed its rows, and
# validate loads it (undo lights). The screen once stayed empty until the first browse, and a turn
# during the pass found no row: the screen showed "Browse to load" and the turn was lost. Then the
# turn went one past the first preset ("Bell Tines"), from a highlight the screen never showed.
# Usage: keyboard_start_library.sh <test host> <bundle> <work folder> (run inside with_keyboard.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
bank=Many
mkdir -p "$user/$bank"
template=$(< "$factory/Factory/Factory 3.0/Acid Line")
for i in $(seq -w 1 2000); do
  name="Zulu $i"
  printf '%s\n' "${template/"9 Acid Line 11 Factory 3.0"/"${#name} $name ${#bank} $bank"}" > "$user/$bank/$name"
done
cd "$work"
# Then the loaded preset saved under another name and renamed, as the user does: the screen shows
# each new name, as the header does (it once kept "Acid Line"). Window pixels as in
# library_save_as_info.sh: the settings button (567, 20) and its "Save Preset As..."; the save
# form's name (650, 345), bank (600, 381) and "Save" (782, 602), (800, 595) E8A33D while the form
# shows, 262A31 once it closed; the header's Library button (644, 20), the page's title (900, 65)
# E8A33D once it shows, and the info panel's name box (1000, 131), its edit ended by Return.
save_as=(menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D
  click 650,345 key ctrl+a type "My Acid" click 600,381 key ctrl+a type "Mine" click 782,602 expect-pixel 800,595=262A31)
rename=(click 644,20 expect-pixel 900,65=E8A33D click 1000,131 key ctrl+a type "Zed Bass" key return)
logging_copy "$bundle" "database notice" "controllers notice"
status=0
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" timeout -k 5 200 "$host" "$copy" \
  kbd-screen screen.l1=Init kbd "turn 1" kbd-screen "screen.l1=Acid Line" \
  expect-file-line "$log" "The preset library is ready" \
  kbd "click validate" kbd-led undo=1 kbd-screen "screen.l1=Acid Line" \
  "${save_as[@]}" kbd-screen "screen.l1=My Acid" "${rename[@]}" kbd-screen "screen.l1=Zed Bass" > host.txt 2>&1 || status=$?
[ "$status" -eq 124 ] && { tail -n 30 host.txt >&2; fail "the host did not end within 200 s"; }
[ "$status" -eq 0 ] || { grep -v $'^[0-9]*\t' host.txt | tail -n 30 >&2; fail "the keyboard did not show the current preset at the start, its turn during the library pass was lost, or its screen kept the old name after a save-as or a rename (status $status)"; }
# The turn must have come while the pass ran, or the check did not test the start.
grep -qF "The keyboard's preset step waits for the preset library" "$log" \
  || fail "the turn came after the library pass had ended: the start's road was not tested"
grep -qF "The keyboard's preset step taken now that the preset library is ready: 1" "$log" \
  || fail "the log names no step taken once the library was ready"
echo "keyboard_start_library: the keyboard showed Init at the start and its turn during the library pass landed on the first preset once the rows were listed"
