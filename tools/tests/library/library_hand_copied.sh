#!/usr/bin/env bash
# Preset files a user copies into a bank by hand, end to end: "Night Pad" of a bank "User" copied
# twice into "Bank 4", as "Night Pad" and as "Copy 0001" (a file manager's copy), both files still
# saying the name Night Pad and the bank User inside, beside "Held" of the bank Mine. The page's
# User button lists them by their files' names: Copy 0001, Held and Night Pad, rows 0 to 2.
# - Copy 0001 loaded (a double click): the load names it by its file, and so does its row.
# - The three selected together (two banks) get a comment from the info panel: each file is
#   rewritten where it lies, none moves (no folder User/User) and none is left out.
# Usage: library_hand_copied.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Held" Mine 0.5
seed "Night Pad" User 0.5
# Saved by the user, as Save As writes them: not factory presets.
sed -i "s|7 Unknown 0 0 0 0 1 0 |7 Unknown 0 0 0 0 0 0 |" "$user"/*/*
mkdir -p "$user/Bank 4"
cp "$user/User/Night Pad" "$user/Bank 4/Copy 0001"
mv "$user/User/Night Pad" "$user/Bank 4/Night Pad"
rmdir "$user/User"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

cd "$work"
# Window pixels as in library_info.sh: the header's Library button (644, 20), the page's search
# field (100, 68) 323740 once the page shows, the User button (665, 68); row k of the list centred
# at y = 387 + 24k, on the selection colour (4A505C) while selected, its lower edge (500, 397 + 24k)
# the list's background (262A31) below the last row. The panel's comment box (1000, 358) ends its
# edit on a click on the panel's title (900, 65).
open_user=(click 644,20 expect-pixel 100,68=323740 click 665,68 expect-not-pixel 500,445=262A31
  expect-pixel 500,469=262A31)
copy="$user/Bank 4/Copy 0001"
"$host" "$bundle" "${open_user[@]}" double-click 700,387 expect-pixel 700,387=4A505C \
  expect-file-line "$copy" "9 Copy 0001 6 Bank 4" editor loaded.png \
  close-editor > load.out 2>&1 || { cat load.out >&2; fail "Copy 0001 did not load"; }
listed=$(sqlite3 "$presets/db.db3" "SELECT name FROM Preset_Id WHERE file_path LIKE '%/Bank 4/Copy 0001'")
[ "$listed" = "Copy 0001" ] || fail "the loaded Copy 0001 is listed as '$listed'"

commented=()
for file in "Bank 4/Copy 0001" "Bank 4/Night Pad" "Mine/Held"; do
  commented+=(expect-file-line "$user/$file" "turn the resonance[.] Hand[.]")
done
"$host" "$bundle" "${open_user[@]}" click 700,435 hold shift click 700,387 release shift \
  expect-pixel 700,387=4A505C expect-pixel 700,411=4A505C expect-pixel 700,435=4A505C \
  click 1000,358 key ctrl+End type " Hand." click 900,65 "${commented[@]}" editor commented.png \
  close-editor > comment.out 2>&1 || { cat comment.out >&2; fail "the three presets did not get the comment"; }
files=$(cd "$user" && find . -type f | sort | tr '\n' '|')
[ "$files" = "./Bank 4/Copy 0001|./Bank 4/Night Pad|./Mine/Held|" ] || fail "the user's files are now: $files"
grep -q "9 Night Pad 6 Bank 4" "$user/Bank 4/Night Pad" || fail "Night Pad does not say its bank Bank 4"
echo "library_hand_copied: the hand-copied presets were listed and loaded by their files' names, and a"
echo "library_hand_copied: comment on the three of two banks rewrote each file where it lay"
