#!/usr/bin/env bash
# The synthesizer's own page of the sound designers' window in the built plug-in, over a library
# seeded with the bank "Test Pack" and "sounddesignmode.txt" in the data root: the window opens
# with the page "Quartonyx" after the generic pages; the bank chosen from the chooser is validated
# (its preset of an unknown sound designer is listed); "Mod. Sources Usage" and "Create reference
# table" write their CSV files for the bank into the export folder; "1: Parse And Update" without
# a synthesizer saves nothing.
# Window pixels as the plug-in places the window on the 1280 x 1024 display (480 x 896): the
# bank chooser at (120, 14), the tabs on the left (Export at (20, 250), Quartonyx at (20, 350));
# the export page's "Select Folder" at (370, 41); on the Quartonyx page "1: Parse And Update" at
# (258, 97), "Create reference table" at (258, 419) and "Mod. Sources Usage" at (258, 511).
# Usage: sounddesign_product.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
seed "Glow Pad" "Test Pack" 0.125
seed "Deep Bass" "Test Pack" 0.25
# Deep Bass by a sound designer the validation does not know: choosing the bank lists it under
# "Invalid Sound Designer", the sign that the validation has run (a valid bank shows nothing).
sed -i 's/ 48 7 Korvane / 48 6 Nobody /' "$user/Test Pack/Deep Bass"
mkdir -p "$work/data/Korvane" "$work/export"
: > "$work/data/Korvane/sounddesignmode.txt"
cd "$work"
before=$(md5sum "$user/Test Pack/Glow Pad")

# The settings menu's entry is chosen by its text (the test host answers the menu).
open_window=(menu-item "Open Sound Design Window " click 567,20 window Sound_Design_Manager)
# The chooser lists the banks in order ("Factory 3.0", "Quartonyx 12 Factory 2.0", "Test Pack"),
# a separator, then the two browser lists: with no item lit, Up lights the last item, and three of
# them the last bank, Test Pack.
choose_pack=(click 120,14 expect-popup key up key up key up key return expect-no-popup)
# The library's first scan is over once the library page (its button at (644, 20)) lists rows: a
# row's lower edge (500, 397) is drawn in a colour of its own over the list's background (262A31);
# (505, 58) is on the panel's MIXER title (E8A33D) while the page is closed. The window's
# validation fills its groups once it has run, their frame reaching the right of the page (250,
# 150, 230, 600), where the chooser's menu never lies; the export page's "Select Folder" face is 48474D
# at (370, 41), the Quartonyx page's first button's 45444D at (200, 85); the status line at the
# window's foot (0, 860, 480, 36) says what the last tool did.
scanned=(click 644,20 expect-not-pixel 500,397=262A31 click 644,20 expect-pixel 505,58=E8A33D)
sources="$work/export/ModSourcesUsage_Test Pack.csv"
reference="$work/export/ReferenceTable_Test Pack.csv"

QUARTONYX_DATA_ROOT="$work/data" XDG_DATA_HOME="$work/data" QNX_FILE_CHOOSER_ANSWER="$work/export" \
  "$host" "$bundle" "${scanned[@]}" "${open_window[@]}" mark-screen "${choose_pack[@]}" expect-changed 250,150,230,600 \
  click 20,250 expect-pixel 370,41=48474D click 370,41 sync click 20,350 expect-pixel 200,85=45444D \
  editor quartonyx.png \
  click 258,511 expect-file-line "$sources" "^Deep Bass," expect-file-line "$sources" "^Glow Pad," \
  click 258,419 expect-file-line "$reference" "^Glow Pad," \
  mark-screen click 258,97 expect-changed 0,860,480,36 editor tools.png \
  close-editor > host.out 2>&1 || { cat host.out >&2; fail "the host failed"; }

[ -f "$sources" ] || fail "no source usage at $sources"
head -n 1 "$sources" | grep -q '^Preset,VCF,Mod Env,Detune,LFO1,LFO2,LFO3,Key/Seq,Velocity,ModSources,Wheel + X,Ribbon + Y,Exp1 + Z$' \
  || fail "the source usage header is $(head -n 1 "$sources")"
[ "$(tail -n +2 "$sources" | cut -d, -f1 | LC_ALL=C sort | tr '\n' ' ')" = "Deep Bass Glow Pad " ] || fail "the source usage lists other presets"
[ -f "$reference" ] || fail "no reference table at $reference"
[ "$(wc -l < "$reference")" -eq 3 ] || fail "the reference table has $(wc -l < "$reference") lines"
[ "$(md5sum "$user/Test Pack/Glow Pad")" = "$before" ] || fail "Parse And Update without a synthesizer changed a preset"
echo "sounddesign_product: the Quartonyx page wrote the source usage and the reference table of Test Pack;" \
  "without a synthesizer Parse And Update saved nothing"
