#!/usr/bin/env bash
# The shipped factory library in the sound designers' window of the built plug-in, as a sound
# designer checks it before a release: "Open Sound Design Window " in the settings menu, each
# factory bank chosen in the bank chooser (validated at once), the validation page's "Export"
# (answered with a report file per bank). Every shipped bank validates clean: its report lists no
# finding.
# Window pixels as the plug-in places the window on the 1280 x 1024 display (480 x 896): the
# bank chooser at (120, 14) lists the banks in name order; the validation page's "Export" at
# (260, 837).
# Usage: factory_validation.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
mkdir -p "$work/data/Korvane"
: > "$work/data/Korvane/sounddesignmode.txt"
cd "$work"

banks=("Factory 3.0" "Quartonyx 12 Factory 2.0")
open_window=(menu-item "Open Sound Design Window " click 567,20 window Sound_Design_Manager)
# The library's first scan is over once the library page (its button at (644, 20)) lists rows: a
# row's lower edge (500, 397) is drawn in a colour of its own over the list's background (262A31);
# (505, 58) is on the panel's MIXER title (E8A33D) while the page is closed. A validation ends on
# its status line at the window's foot (0, 860, 480, 36: "<bank> is valid !"); its report is
# written when "Export" is answered.
scanned=(click 644,20 expect-not-pixel 500,397=262A31 click 644,20 expect-pixel 505,58=E8A33D)
steps=()
answers=""
for i in "${!banks[@]}"; do
  downs=()
  for _ in $(seq 0 "$i"); do downs+=(key down); done
  steps+=(mark-screen click 120,14 expect-popup "${downs[@]}" key return expect-no-popup expect-changed 0,860,480,36
    editor "bank$i.png" click 260,837 expect-file-line "$work/report$i.csv" ",")
  answers+="${answers:+:}$work/report$i.csv"
done

QUARTONYX_DATA_ROOT="$work/data" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$answers" \
  "$host" "$bundle" "${scanned[@]}" "${open_window[@]}" "${steps[@]}" close-editor > host.out 2>&1 \
  || { cat host.out >&2; fail "the host failed"; }

for i in "${!banks[@]}"; do
  report="$work/report$i.csv"
  [ -f "$report" ] || fail "no validation report of ${banks[$i]} at $report"
  head -n 1 "$report" | grep -q "^Validation of bank ${banks[$i]} on " || fail "the report is not the one of ${banks[$i]}: $(head -n 1 "$report")"
  # The title line, a blank line and the column titles; every further line that is not empty is a finding.
  findings=$(tail -n +4 "$report" | grep -c . || true)
  [ "$findings" -eq 0 ] || fail "${banks[$i]} is not valid, $findings findings: $(tail -n +4 "$report")"
done
echo "factory_validation: every shipped bank (${banks[*]}) validates without a finding in the sound designers' window"
