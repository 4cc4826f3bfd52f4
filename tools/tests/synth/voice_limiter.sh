#!/bin/bash
# Runs a copy of the product bundle whose actions file adds a voice limiter to the product's own
# actions (included as a nested file): the morphed bend range stands for a voice count (items
# "0" to "24"), limited to 3 voices, and the filter mode (four items: 1 to 4 voices by position)
# shows the voices in effect. The host's choice of 8 stays what the host reads, through processed
# blocks, while the display shows the 3 voices the processor is given; a choice within the limit
# passes as it is. The host's values reach the morphed parameter through the processor of the
# instance that holds the synthesizer, so this runs beside the simulated synthesizer.
# Arguments: test host (named as the standalone program, so that it takes the synthesizer at
# once), product bundle, work folder. Runs under tests/lib/with_simulator.sh.
set -euo pipefail
host="$1"
bundle="$2"
work="$3"
. "$(dirname "$0")/../lib/e2e_start.sh"
source "$(dirname "$0")/../lib/actions_bundle.sh"
name="$(basename "$bundle" .vst3)"
copy_bundle_with_actions "$bundle" "$work/voice-limiter" <<XML
  <poly_limiter poly_display_param="Steiner_Slope">
    <instrument name="${name}" poly_param="Master_BendRange_M" max_voices="3"/>
  </poly_limiter>
XML
cd "$work/voice-limiter"
# 8 of 24 is 0.333333; 2 of 24 is 0.083333; display items: 3 voices 0.666667, 2 voices 0.333333.
# The display's value comes back from the processor with what it did to the host's: once it shows,
# the host's value read after it is the one the processor left. The 300 ms after further blocks
# stay: nothing shows that their values have come back.
"$host" "$copy" "${synth_ready[@]}" \
  set Bend_Range=0.333333 process 4 \
  expect-between Bend_Range=0.3333:0.3334 expect-between Steiner_Mode=0.6666:0.6667 \
  process 10 wait 300 expect-between Bend_Range=0.3333:0.3334 \
  set Bend_Range=0.083333 process 4 expect-between Steiner_Mode=0.3333:0.3334 \
  set Bend_Range=0.333333 process 4 \
  expect-between Steiner_Mode=0.6666:0.6667 expect-between Bend_Range=0.3333:0.3334
