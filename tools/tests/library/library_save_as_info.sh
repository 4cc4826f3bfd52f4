#!/usr/bin/env bash
# The info panel after "Save Preset As...", end to end: Acid Line (a factory preset) loaded from the
# library page and saved as "My Lead1" in the new bank Mine.
# - The panel then shows My Lead1 as a click on its row shows it: its bank Mine, not the source's
#   Factory 3.0, and the characteristics it kept (screenshots); the list selects My Lead1's row,
#   the search that left it out cleared, in the list and in the search bar.
# - Its edits reach My Lead1's own file: the type menu (Pad / Classic Synth Pad), then the name
#   (My Lead2, ended by Return: the file is renamed).
# - Every comment edit the user ends is written, whatever comes next: one ended by a click on the
#   panel's title, then one ended by a click into the name box, whose typed name (ended by
#   Return) is written too.
# - "Copy Pad", a factory file the user copied by hand into the bank Pads (its factory mark kept),
#   is the user's: the panel's type menu changes its file too.
# Usage: library_save_as_info.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
factory=$(cd "$factory" && pwd)
seed "Copy Pad" Pads 0.25
fail() { echo "library_save_as_info: $*" >&2; exit 1; }
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
cd "$work"
lead="$user/Mine/My Lead1"
# Window pixels as in library_names.sh and library_info.sh: the header's Library button (644, 20),
# the search bar (200, 68), the first
# row at (100, 387) with its separator (393E44) at (500, 397), row k at y = 387 + 24k, the
# browser's background (262A31) under the last. The settings button (567, 20) and its "Save Preset As..." (chosen by its text: the menu takes no click in its first quarter second); the save
# form's name (650, 345), bank (600, 381) and "Save" (782, 602), (800, 595) E8A33D while the form
# shows, 262A31 once it closed. The panel: its fields and chips in (840, 118, 320, 330), the
# name's box (1000, 131), the comment's box (1000, 358), the type's menu button (1149, 231), the
# panel's title (900, 65), E8A33D once the page shows. The header's Connect button (1100, 12) is E8A33D once the editor shows.
panel=840,118,320,330
acid=(click 200,68 type "Acid" expect-pixel 500,397=393E44 expect-pixel 500,421=262A31)
# The search bar's box (its text or its empty text), as at the start once the search is cleared.
search=22,58,290,20
# After Save As the list shows every preset (the search "Acid" left My Lead1 out and is cleared),
# My Lead1 in row 7 selected (4A505C) and Acid Line's row 0 no longer.
saved_selected=(expect-pixel 700,555=4A505C expect-not-pixel 700,387=4A505C)
# The user's presets (the search cleared, the User button at (665, 68)): Copy Pad in row 0, My
# Lead1 in row 1, no third row.
users=(click 200,68 key ctrl+a key BackSpace click 665,68 expect-not-pixel 500,421=262A31 expect-pixel 500,445=262A31)
# Each edit is waited for in the files: a watcher makes the flag file once its file holds the text
# (each watcher gives up after 5 minutes; the host's wait for a flag after 60 s). The script ends
# every watcher still looking when it ends: a failed check ends at once, not when they give up.
watchers=()
trap 'kill "${watchers[@]}" 2> /dev/null || true' EXIT
watch() { # flag file text
  ( for _ in $(seq 3000); do
      if [ -f "$2" ] && grep -aqF "$3" "$2"; then touch "$1"; exit 0; fi
      sleep 0.1
    done ) &
  watchers+=($!)
}
watch typed "$lead" "7 Subtype 17 Classic Synth Pad 4 Type 3 Pad"
watch commented "$lead" "41 Squelchy line; turn the resonance. Again."
watch renamed "$user/Mine/My Lead2" "8 My Lead2 4 Mine"
watch recommented "$user/Mine/My Lead2" "47 Squelchy line; turn the resonance. Again. More."
watch copy-typed "$user/Pads/Copy Pad" "7 Subtype 17 Classic Synth Pad 4 Type 3 Pad"
"$host" "$bundle" expect-pixel 1100,12=E8A33D click 644,20 expect-pixel 900,65=E8A33D expect-pixel 500,397=393E44 editor start.png "${acid[@]}" double-click 100,387 \
  expect-between Ladder_Cutoff=0.3999:0.4001 \
  menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D \
  click 650,345 key ctrl+a type "My Lead1" click 600,381 key ctrl+a type "Mine" click 782,602 \
  pointer-move 400,880 expect-pixel 800,595=262A31 "${saved_selected[@]}" expect-as start.png $search editor saved.png \
  "${users[@]}" click 700,411 expect-as saved.png $panel editor saved-ref.png \
  menu-item "Pad|Classic Synth Pad" click 1149,231 play-until typed \
  click 1000,358 key ctrl+End type " Again." click 900,65 play-until commented \
  click 1000,358 key ctrl+End type " More." \
  click 1000,131 key ctrl+a type "My Lead2" key return play-until renamed play-until recommented editor renamed.png \
  double-click 100,387 expect-between Ladder_Cutoff=0.2499:0.2501 \
  menu-item "Pad|Classic Synth Pad" click 1149,231 play-until copy-typed editor copy.png \
  close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host's checks failed"; }
[ ! -e "$lead" ] || fail "My Lead1's file is still there after the rename"
grep -aq "Styles,Acid|Bright" "$user/Mine/My Lead2" || fail "My Lead2 lost Acid Line's characteristics"
grep -aq "9 Acid Line 11 Factory 3.0" "$factory/Factory/Factory 3.0/Acid Line" || fail "the factory file changed"
echo "library_save_as_info: after Save As the panel showed and edited the new preset; a hand-copied file is the user's"
