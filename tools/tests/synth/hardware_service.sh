#!/usr/bin/env bash
# The synthesizer's calibration and screen capture in the editor beside the simulated synthesizer,
# end to end (run under with_simulator.sh):
#   - the settings menu's "Calibration" opens the three kinds; VCF and Cancel send nothing;
#   - VCF and Ok: the VCF trigger reaches the synthesizer, the progress shows "Calibration : 50 %"
#     with the bar at half while the simulator holds the run there, then the success message;
#   - a failing run (all) shows the failure with the error icon in place of the success's icon;
#   - the simulated screen sent three times (the pattern twice in a row, then a black screen: 8192
#     equal values) gives three 256 x 64 PNG files on the desktop, equal to what was sent. Each
#     stream takes 0.3 s (32,768 control changes); the first one arrives while the host holds
#     the message thread up for 1.5 s (a loaded machine), so all of it waits in the plug-in's
#     input ring. The host's seconds clock (time(), through the preloaded library) stands still
#     meanwhile, so the three captures fall into one second and each keeps a file of its own.
#   - then three screens while the message thread is held up throughout the first two and half of
#     the third: the ring takes in the first two screens but not all of the second one's end
#     (nor the black third one's start); the black rest that comes after it would complete the
#     second capture with wrong pixels: that capture is not saved. How much is lost depends on
#     the machine's timing; every picture saved is a screen as it was sent.
# Usage: hardware_service.sh <test host> <bundle> <frozen time library> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host=$1
bundle=$2
frozen=$3
work=$4
tests=$(cd "$(dirname "$0")" && pwd)
# A host built with AddressSanitizer needs the sanitizer's runtime first among the preloaded
# libraries, ahead of the frozen clock.
asan=$(ldd "$host" | awk '/libasan/ && !found {print $3; found = 1}')
preload="${asan:+$asan }$frozen"
rm -rf "$work"
mkdir -p "$work/home"
cd "$work"
trap keep_simulator_log EXIT
fail() { echo "hardware_service: $*" >&2; [ -f plugin.log ] && tail -n 40 plugin.log >&2; exit 1; }

logging_copy "$bundle" "gui notice" "internal notice" "parameters notice"

# Window pixels: the settings button (567, 20), whose menu the host answers with "Calibration"; the
# calibration popup (centred: 372, 405, 440 x 110) with its buttons VCF (546, 488) and All
# (654, 488), its background at (492, 420) over the panel's gap between two sections (1B1D22)
# while closed; the confirmation (four lines: 392, 380, 400 x 160) with Ok (732, 518) and Cancel
# (636, 518, its face 2D323B while shown); the end's message (one line: 392, 400, 400 x 120) with
# Ok (732, 497, its face 2D323B while shown) and its title's icon at its right end (756, 410,
# 20 x 22); the progress (392, 240, 400 x 72) with its bar from x 408 to 776 at y 290.
settings=567,20
vcf=546,488
all=654,488
confirm=732,518
cancel=636,518
ok=732,497
icon=756,410,20,22
menu=(menu-item Calibration click $settings expect-pixel 492,420=262A31)
asked=(expect-pixel $cancel=2D323B)
answered=(expect-not-pixel $cancel=2D323B)
ended=(expect-pixel $ok=2D323B)
closed=(expect-not-pixel $ok=2D323B)
shot() { echo "expect-file-line plugin.log QuartonyxScreen_$stamp$1.png"; }

# shellcheck disable=SC2046
second=$(date +%s)
stamp=$(date -d "@$second" +%Y_%m_%d-%Hh%M_%S)
LD_PRELOAD="$preload" QNX_FROZEN_TIME=$second HOME="$work/home" XDG_DATA_HOME="$work/data" \
  "$host" "$copy" "${synth_ready[@]}" editor start.png \
  "${menu[@]}" sim-mark click $vcf "${asked[@]}" click $cancel "${answered[@]}" sim-silent "CALIBRATION" \
  sim "fault calibration-hold-at 50" \
  "${menu[@]}" click $vcf "${asked[@]}" editor confirm.png click $confirm sim-log "CALIBRATION VCF started" \
  sim-log "CALIBRATION held at 50" expect-file-line plugin.log 'Calibration shows "Calibration : 50 %"' \
  expect-pixel 560,290=E8A33D expect-pixel 660,290=2D323B editor half.png \
  sim "calibrate resume" sim-log "CALIBRATION VCF done" expect-file-line plugin.log "Calibration ended: success" \
  "${ended[@]}" editor success.png click $ok "${closed[@]}" \
  sim "faults clear" sim "fault calibration-fail on" \
  "${menu[@]}" click $all "${asked[@]}" click $confirm sim-log "CALIBRATION all failed" \
  expect-file-line plugin.log "Calibration ended: failure" "${ended[@]}" editor failure.png \
  expect-different success.png failure.png $icon click $ok "${closed[@]}" \
  sim "fault screen-ms 300" sim "screen" stall 1500 sim-log "SCREEN sent 8192 values" $(shot "") \
  sim "screen" sim-log "SCREEN sent 8192 values" $(shot -2) sim "screen black" sim-log "SCREEN sent 8192 values" \
  $(shot -3) editor captured.png \
  sim "screen" stall 350 sim "screen" stall 350 sim "screen black" stall 150 \
  sim-log "SCREEN sent 8192 values" sim-log "SCREEN sent 8192 values" sim-log "SCREEN sent 8192 values" \
  "${synth_drained[@]}" close-editor

grep -q 'Calibration confirmed: VCF' plugin.log || fail "no VCF calibration confirmed"
[ "$(grep -c 'Calibration confirmed' plugin.log)" -eq 2 ] || fail "Cancel started a calibration"
grep -q 'Calibration shows "Calibration : 50 %"' plugin.log || fail "no 50 % shown"
grep -q 'Calibration ended: success' plugin.log || fail "no success shown"
grep -q 'Calibration ended: failure' plugin.log || fail "no failure shown"
# Until the third capture no message was lost; in the last three screens some were, and the
# capture that lost them was not saved.
awk '/Hardware screenshot written at file location/ && ++written == 3 { third = NR }
  /No more space available in the parameter input queue/ && !lost { lost = NR }
  END { exit !(third && (!lost || lost > third)) }' plugin.log || fail "the input ring overflowed during the first three screens"
# How much of the last three screens is lost depends on the machine's timing; what is saved of
# them must be a screen as it was sent.
written=$(grep -c 'Hardware screenshot written at file location' plugin.log || true)
[ "$written" -ge 3 ] && [ "$written" -le 6 ] || fail "$written captures written"
refused=$(grep -c 'Hardware screenshot not saved' plugin.log || true)

for name in "QuartonyxScreen_$stamp" "QuartonyxScreen_$stamp-2" "QuartonyxScreen_$stamp-3"; do
  [ -f "home/Desktop/$name.png" ] || fail "no $name.png: three captures of one second keep three files"
done

PYTHONPATH="$tests/../lib" python3 - "$work/home/Desktop" "$written" <<'PY' || fail "the captures are not the screens sent"
import os, sys
from png_area import read_png

folder = sys.argv[1]
files = sorted(f for f in os.listdir(folder) if f.startswith('QuartonyxScreen_') and f.endswith('.png'))
assert len(files) == int(sys.argv[2]), files
pattern = black = 0
for name in files:
    width, height, rows = read_png(os.path.join(folder, name), 63)
    assert (width, height) == (256, 64), (name, width, height)
    grey = lambda level: (17 * level,) * 3
    if all(rows[y][x] == grey(((x >> 4) + (y >> 2)) & 15) for y in range(64) for x in range(256)):
        pattern += 1
    elif all(p == (0, 0, 0) for row in rows for p in row):
        black += 1
    else:
        raise SystemExit('%s is neither the pattern nor black' % name)
assert pattern >= 2 and black >= 1, (pattern, black)
print('screens: %s' % ', '.join(files))
PY
echo "hardware_service: calibration confirmed, followed and ended; three screens captured as sent, one of" \
  "them while the message thread was held up; of three more sent while it was held up, $((written - 3))" \
  "saved as sent and $refused not saved for lost messages"
