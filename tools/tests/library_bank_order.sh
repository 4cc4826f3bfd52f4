#!/usr/bin/env bash
# The banks list of the library page reads as a person reads numbers, end to end: 12 user banks
# "Bank 1" ... "Bank 12", one preset each ("Tone 1" ... "Tone 12", cutoff 0.5 but Tone 2 0.25),
# beside the two factory banks. The list shows the factory banks, then Bank 1, Bank 2 ... Bank 12
# (sorted as text Bank 10 and Bank 11 would come between Bank 1 and Bank 2): a click on the
# fourth chip narrows the list to Tone 2, which a double click loads.
# Usage: library_bank_order.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/library_seed.sh" "$@"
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
echo "library_bank_order: the user banks read Bank 1, Bank 2 ... Bank 12"
