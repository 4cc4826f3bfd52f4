#!/usr/bin/env bash
# The info bar's CANCEL pressed while "1: Parse And Update" of the sound designers' window waits
# for the synthesizer over a slow link (run under with_simulator.sh): the synthesizer answers every
# message 300 ms late, so sending the bank's preset to its edit buffer (300-odd acknowledged
# packets) would take more than a minute. The cancel ends the tool's exchange as the window's
# close does: the plug-in's log says the tool was cancelled within the host's wait, and the library
# records no save of a preset from then on (the tool's read of a seeded preset may rewrite its
# file before the exchange, so the file itself tells nothing). The library is seeded as in
# sounddesign_product.sh, and the same window pixels are used: the bank chooser at (120, 14), the
# Quartonyx tab at (20, 350) with its first button's face 45444D at (200, 85), "1: Parse And
# Update" at (258, 97); the info bar at the window's foot (0, 860, 480, 36) shows CANCEL over its
# right quarter while a task runs, at (420, 878). Connect at (1128, 20) of the editor.
# Usage: sounddesign_product_cancel.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" "Test Pack" 0.125
seed "Wide Bass" "Test Pack" 0.25
# Wide Bass by a sound designer the validation does not know: choosing the bank lists it, the
# sign that the validation has run. Glow Pad comes first in the bank's order: its exchange is the
# one cut short.
sed -i 's/ 48 7 Korvane / 48 6 Nobody /' "$user/Test Pack/Wide Bass"
mkdir -p "$work/data/Korvane"
: > "$work/data/Korvane/sounddesignmode.txt"
cd "$work"
logging_copy "$bundle" "preset info" "database notice"

open_window=(menu-item "Open Sound Design Window " click 567,20 window Sound_Design_Manager)
choose_pack=(click 120,14 expect-popup key up key up key up key return expect-no-popup)
# The exchange is under way once the first SysEx message of the tool reached the synthesizer.
QUARTONYX_NO_WELCOME=1 QUARTONYX_DATA_ROOT="$work/data" XDG_DATA_HOME="$work/data" "$host" "$copy" \
  expect-file-line "$log" "The preset library is ready" editor open.png click 1128,20 "${synth_ready[@]}" \
  "${open_window[@]}" mark-screen "${choose_pack[@]}" expect-changed 250,150,230,600 \
  click 20,350 expect-pixel 200,85=45444D \
  sim "fault delay 300" sim-mark click 258,97 sim-log "IN  F0 " editor exchanging.png \
  click 420,878 expect-file-line "$log" "Parse and Update cancelled after 0 presets" editor cancelled.png \
  sim "fault delay 0" close-editor > host.out 2>&1 \
  || { cat host.out >&2; keep_simulator_log; fail "the host failed (the cancel did not end the exchange?)"; }
grep -q 'editor: no X display' host.out && { echo "editor: no X display"; exit 0; }
keep_simulator_log
saved=$(sed -n '/Parse and Update cancelled after/,$p' "$log" | grep -c '+ preset ' || true)
[ "$saved" -eq 0 ] || fail "a preset was saved after the cancel: $(sed -n '/Parse and Update cancelled after/,$p' "$log" | grep '+ preset ')"
echo "sounddesign_product_cancel: CANCEL ended Parse And Update's exchange over the slow link; nothing was saved after it"
