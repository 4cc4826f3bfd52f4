#!/usr/bin/env bash
# The header's Next clicked at a user's pace (1.2 s apart) with the Library page shown, beside the
# synthesizer (connected), in a library holding each name of the bank Factory 3.0 twice (the user's
# copies of its files in a bank of their own): after each click the header names the preset of
# the row the list highlights, and that row is the step's one. From Init, which no row shows, the
# first Next goes to row 0; the rows by name: Acid Line twice (0, 1), Bell Tines twice (2, 3),
# Drawbar Nine (4), Drifting Fog twice (5, 6), Felt Keys twice (7, 8).
# Usage: library_steps_agree.sh <test host> <bundle> <work folder> (run by with_simulator.sh)
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
factory="$(dirname "$0")/../../../resources/library/Quartonyx Connect/Factory/Factory 3.0"
copies="$work/data/Korvane/Presets/Quartonyx Connect/User/Copies"
mkdir -p "$copies"
cp "$factory"/* "$copies/"
logging_copy "$bundle" "preset info"
trap keep_simulator_log EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# Places at 100 %: Connect (1128, 20); the header's Library button (643, 20) and Next (275, 20);
# the page's search field (100, 68) 323740 once the page shows; row k centred at y = 387 + 24k,
# 4A505C while highlighted. The header tells each text it shows in the log ("The header of slot 0
# shows ..."), the browser each load's row ("load report ... row k").
names=("Acid Line" "Acid Line" "Bell Tines" "Bell Tines" "Drawbar Nine" "Drifting Fog" "Drifting Fog"
  "Felt Keys" "Felt Keys")
steps=(click 1128,20 "${synth_ready[@]}" click 643,20 expect-pixel 100,68=323740)
for k in "${!names[@]}"; do
  name=${names[$k]}
  steps+=(file-mark "$log" click 275,20 expect-file-line "$log" "load report [0-9]+ .*/$name\": row $k\$")
  # A new name is told by the header; a second row of the same name leaves its text as it is.
  [ "$k" -eq 0 ] || [ "$name" != "${names[$((k - 1))]}" ] \
    && steps+=(expect-file-line "$log" "The header of slot 0 shows \"$name\"")
  steps+=(expect-pixel 700,$((387 + 24 * k))=4A505C)
  [ "$k" -eq 0 ] || steps+=(expect-not-pixel 700,$((387 + 24 * (k - 1)))=4A505C)
  # The user's pace: the next click comes 1.2 s after this step was seen.
  steps+=(editor "step-$k.png" wait 1200)
done
"$host" "$copy" "${steps[@]}" close-editor > host.out 2>&1 || { cat host.out >&2; tail -n 30 "$log" >&2; fail "a step's header and highlight did not agree"; }
# Nothing else was shown in the header meanwhile: from Acid Line on, the names in the rows' order.
shown=$(grep -o 'The header of slot 0 shows ".*"' "$log" | sed 's/^[^"]*"//;s/"$//' | sed -n '/^Acid Line$/,$p' | paste -sd '|')
[ "$shown" = "Acid Line|Bell Tines|Drawbar Nine|Drifting Fog|Felt Keys" ] || fail "the header showed: $shown"
echo "library_steps_agree: nine Nexts 1.2 s apart, each step's header and highlighted row agreed"
