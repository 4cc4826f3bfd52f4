#!/usr/bin/env bash
# The banks list of the library page reads as a person reads numbers, end to end: 12 user banks
# "Bank 1" ... "Bank 12", one preset each ("Tone 1" ... "Tone 12", cutoff 0.5 but Tone 2 0.25),
# beside the two factory banks. The list shows the factory banks, then Bank 1, Bank 2 ... Bank 12
# (sorted as text Bank 10 and Bank 11 would come between Bank 1 and Bank 2): a click on the
# fourth chip narrows the list to Tone 2, which a double click loads.
# Usage: library_bank_order.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
for i in $(seq 1 12); do
  cutoff=0.5
  [ "$i" = 2 ] && cutoff=0.25
  seed "Tone $i" "Bank $i" "$cutoff"
done

cd "$work"
# Window pixels: the header's Library button at (644, 20), (905, 79) on the page's background
# (262A31) once it shows. The banks list's chips are centred on y 156: "Factory 3.0",
# "Quartonyx 12 Factory 2.0", the first user bank's, then the second user bank's at x 428. Row k
# of the list is centred at y = 387 + 24k with its separator line (393E44) at y = 397 + 24k over
# the browser's background (262A31).
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 expect-pixel 905,79=262A31 expect-pixel 500,$((397 + 24 * 20))=393E44 editor bank-order.png \
  click 428,156 expect-pixel 500,397=393E44 expect-pixel 500,421=262A31 \
  double-click 150,387 expect-between Ladder_Cutoff=0.2499:0.2501 editor bank-order-loaded.png \
  close-editor
# The settings menu's "Export" > "Export Bank" lists the user banks in the same order: the host
# answers the menu with an entry that is not there, and the plug-in's log then names the entries
# of that submenu.
logging_copy "$bundle"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$copy" \
  menu-item "Export|Export Bank|No Such Bank" click 567,20 expect-file-line "$log" "no enabled item" close-editor \
  > menu.out 2>&1 || { cat menu.out >&2; fail "the settings menu's host failed"; }
listed=$(grep -o 'no enabled item "Export|Export Bank|No Such Bank" among .*' "$log" | head -1)
expected=""
for i in $(seq 1 12); do expected="$expected\"Bank $i\" "; done
case $listed in *"$expected"*) ;; *) fail "the Export Bank submenu is not in number order: $listed" ;; esac
echo "library_bank_order: the user banks read Bank 1, Bank 2 ... Bank 12, in the list and the Export Bank menu"
