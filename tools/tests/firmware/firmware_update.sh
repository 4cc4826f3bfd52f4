#!/usr/bin/env bash
# The firmware update in the editor beside the simulated synthesizer and its USB side, end to end
# (run under with_simulator.sh). Two runs:
#   matching  (--firmware 3.1.1): the popup stays closed; the settings menu's "Firmware Update"
#             opens it showing 3.1.1, and a click beside it closes it again. Opened again, a
#             package of 3.2.0 (a version the editor does not expect) flashes: the popup says the
#             firmware is newer than the editor and shows its Close button; Escape closes it and
#             the panel takes clicks again. Opened once more, a package of 3.1.1 flashes back and
#             its "Firmware update success." stays in the open popup with a full bar, as does the
#             refusal of a package cut in half; the Close button closes it.
#   mismatch  (--firmware 3.0.9): the popup opens by itself and a click beside it leaves it open;
#             a package cut in half and spoiled packages (a wrong digest, an image for the other
#             model, a name leaving the package) are refused before any DFU request, the popup
#             saying that the file is damaged and the synthesizer untouched (not to reboot it);
#             `qnx-fwpack --help` answers its usage and writes no package; a power cut mid-flash
#             shows "Firmware update failed. Please reboot your device." with the synthesizer back
#             in DFU mode and the popup open; a second update of 3.2.0 through "Update From File"
#             goes to 100 %, "Firmware update success.", the simulator and the view at 3.2.0, and
#             an edit reaches the synthesizer again; the look-up of a server out of reach that
#             the new version makes due leaves the success in the popup.
# The chooser answers through QNX_FILE_CHOOSER_ANSWER, in turn.
#   closing   (--firmware 3.0.9): the editor is closed while a package flashes; the flash ends
#             without it (the simulator at 3.2.0) and the host goes on.
# Usage: firmware_update.sh matching|mismatch|closing <test host> <bundle> <qnx-fwpack> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
here=$(cd "$(dirname "$0")" && pwd)
mode=$1
host=$2
bundle=$3
fwpack=$4
work=$5
fresh_folder "$work"
trap keep_simulator_log EXIT
# The log's last lines but the preset converter's (one line per parameter of each exchange).
fail() { echo "firmware_update ($mode): $*" >&2; [ -f plugin.log ] && grep -v PresetConverter plugin.log | tail -n 40 >&2; exit 1; }

# A copy of the bundle with a log of the update and shorter waits after the synthesizer is back.
copy="$work/$(basename "$bundle")"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
cat > "$copy/Contents/Resources/log.conf" <<CONF
OutputFile $work/plugin.log
ExtendedFilename 0
update info
usb info
web info
gui notice
internal warning
midi notice
CONF
cat > "$copy/Contents/Resources/firmware_update.json" <<JSON
{ "restart_wait_ms": 20000, "restart_poll_ms": 50, "detection_delay_ms": 500 }
JSON

# Window pixels: the settings button (567, 20), whose menu the host answers with "Firmware Update";
# the popup (372, 360, 440 x 210): its background
# (QNX_SECTION 262A31) at (492, 395), over the panel's gap between two sections (1B1D22) while it
# is closed; "Update From File" at (453, 543), the bar's right end at (740, 501) (QNX_ACCENT
# E8A33D when full). (100, 860) is beside the popup.
popup=492,395
fromfile=453,543
if [ "$mode" = matching ]; then
  "$fwpack" good.qxf --version 3.2.0 --size 60000
  "$fwpack" back.qxf --version 3.1.1 --size 60000
  head -c $(( $(stat -c %s good.qxf) / 2 )) good.qxf > cut.qxf
  export QNX_FILE_CHOOSER_ANSWER="$work/good.qxf:$work/back.qxf:$work/cut.qxf"
  # The popup's Close button (QNX_CELL 2D323B) at (714, 543) beside its text while it shows; the
  # notice line at (388, 442, 408, 18); the MIDI button (816, 20), its face (792, 20) QNX_ACCENT
  # while it is on.
  close=714,543
  menu=(menu-item "Firmware Update" click 567,20 expect-pixel $popup=262A31)
  # Once the view has the synthesizer's version, it has decided whether the popup opens.
  XDG_DATA_HOME="$work/data" "$host" "$copy" expect-pixel $popup=1B1D22 \
    expect-file-line plugin.log "Firmware updater: synthesizer firmware 3.1.1" expect-pixel $popup=1B1D22 editor closed.png \
    "${menu[@]}" editor opened.png \
    click 100,860 expect-pixel $popup=1B1D22 \
    "${menu[@]}" file-mark plugin.log click $fromfile expect-file-line plugin.log 'shows "Firmware update success."' \
    expect-file-line plugin.log "Firmware updater: synthesizer firmware 3.2.0" expect-pixel $close=2D323B \
    editor newer.png key escape expect-pixel $popup=1B1D22 \
    click 816,20 expect-pixel 792,20=E8A33D click 816,20 expect-pixel 792,20=2D323B \
    "${menu[@]}" file-mark plugin.log click $fromfile expect-file-line plugin.log 'shows "Firmware update success."' \
    expect-file-line plugin.log "Firmware updater: synthesizer firmware 3.1.1" expect-pixel $popup=262A31 \
    expect-pixel 740,501=E8A33D editor back.png \
    file-mark plugin.log click $fromfile expect-file-line plugin.log "Firmware update refused for device" \
    expect-file-line plugin.log 'shows "The firmware file is damaged: the synthesizer is untouched."' \
    expect-pixel $popup=262A31 editor damaged.png click $close expect-pixel $popup=1B1D22 close-editor \
    || fail "the host's commands failed"
  grep -q "Firmware updater: synthesizer firmware 3.1.1" plugin.log || fail "the view did not show 3.1.1"
  if grep -q "Firmware updater popup opened: firmware 3.1.1" plugin.log; then fail "the popup opened by itself for 3.1.1"; fi
  pixels=$(python3 "$here/../lib/png_area.py" newer.png "388,442,408,18 near E8A33D 60")
  [ "$pixels" -ge 40 ] || fail "the popup did not say that 3.2.0 is newer than the editor ($pixels text pixels)"
  echo "firmware_update: 3.1.1 leaves the popup closed; the settings menu opens it; a newer firmware's popup closes; outcomes stay"
  exit 0
fi

# The synthesizer back after its flash: the plug-in's start-up exchange with it runs again, and
# until the synthesizer's preset has come in an edit sends no NRPN (that preset then replaces the
# plug-in's values). A keep-alive ping of the connection may come before that exchange has begun,
# so the edit waits for the exchange's end, past a mark made before the synthesizer came back.
exchange_over=(expect-file-line plugin.log "Allow NRPN sending")

if [ "$mode" = closing ]; then
  # The editor closed while the flash runs (each block answered busy once, 40 ms): the flash goes
  # on to its end without the view, and the host lives on with the synthesizer at 3.2.0.
  "$fwpack" good.qxf --version 3.2.0 --size 60000
  export QNX_FILE_CHOOSER_ANSWER="$work/good.qxf"
  # The log says whether the edit's NRPN was sent, withheld or never asked for.
  # The flash's sixty blocks follow the image's selection, each answered busy first.
  XDG_DATA_HOME="$work/data" "$host" "$copy" expect-pixel $popup=262A31 \
    expect-file-line plugin.log "popup opened: firmware 3.0.9" editor closing.png \
    sim "fault dfu-busy 1" sim "fault dfu-poll-ms 40" sim-mark click $fromfile sim-log "USB select image 0" \
    close-editor sim-log "USB image 0 programmed" file-mark plugin.log \
    sim-log "USB back on the bus in the application, firmware 3.2.0" \
    sim-status deviceRelease 12800 12800 "${synth_ready[@]}" "${exchange_over[@]}" \
    sim-mark process 10 set Steiner_Cutoff=0.77 process 4 sim-log "IN  B0 62 18" \
    || fail "the host's commands failed"
  grep -q "answered by the test host: $work/good.qxf" plugin.log || fail "the package was not chosen"
  echo "firmware_update: the editor closed mid-flash, the flash finished and the host lives on"
  exit 0
fi

# The package tool answers its usage, and writes nothing.
"$fwpack" --help > help.txt || fail "qnx-fwpack --help failed"
grep -q '^usage: qnx-fwpack <out.qxf>' help.txt || fail "qnx-fwpack --help does not answer its usage"
[ ! -e ./--help ] || fail "qnx-fwpack --help wrote a package named --help"

"$fwpack" digest.qxf --version 3.2.0 --spoil digest
"$fwpack" target.qxf --version 3.2.0 --spoil target
"$fwpack" traversal.qxf --version 3.2.0 --spoil traversal
"$fwpack" good.qxf --version 3.2.0 --size 60000
head -c $(( $(stat -c %s good.qxf) / 2 )) good.qxf > cut.qxf
export QNX_FILE_CHOOSER_ANSWER="$work/cut.qxf:$work/digest.qxf:$work/target.qxf:$work/traversal.qxf:$work/good.qxf"
# The resources server of the user's update settings is out of reach (nothing listens there).
mkdir -p "$work/config/Korvane"
echo '{ "server": "https://127.0.0.1:1" }' > "$work/config/Korvane/UpdateManager.json"
# shellcheck disable=SC2046
# Each package chosen: the popup stays open once the update refused it or ended (it opens by
# itself again only for another version); the look-up at start has shown its "Server out of
# reach" first. The popup's status line lies in (388, 464, 408, 18).
refused=(expect-file-line plugin.log "Firmware update refused for device" expect-pixel $popup=262A31)
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$copy" expect-pixel $popup=262A31 \
  expect-file-line plugin.log 'Firmware updater shows "Server out of reach' editor mismatch.png \
  click 100,860 sync expect-pixel $popup=262A31 sim-mark \
  file-mark plugin.log mark-screen click $fromfile "${refused[@]}" expect-changed 388,464,408,18 editor damaged.png \
  file-mark plugin.log click $fromfile "${refused[@]}" file-mark plugin.log click $fromfile "${refused[@]}" \
  file-mark plugin.log click $fromfile "${refused[@]}" \
  sim-silent "USB enter DFU" \
  sim "fault dfu-unplug-at 3" file-mark plugin.log click $fromfile sim-log "USB fault: power cut at block 3" \
  expect-file-line plugin.log 'shows "Firmware update failed. Please reboot your device."' \
  expect-file-line plugin.log "popup opened: firmware 0.10.5" expect-pixel $popup=262A31 editor power-cut.png \
  sim "faults clear" sim-mark file-mark plugin.log click $fromfile sim-log "USB image 0 programmed" \
  expect-file-line plugin.log 'shows "Firmware update success."' expect-pixel 740,501=E8A33D editor success.png \
  sim-status deviceRelease 12800 12800 expect-file-line plugin.log "Error connecting to https://127.0.0.1:1/" \
  "${synth_ready[@]}" "${exchange_over[@]}" sim-mark process 10 set Steiner_Cutoff=0.77 process 4 \
  sim-log "IN  B0 62 18" close-editor
for spoiled in cut digest target traversal; do
  grep -q "answered by the test host: $work/$spoiled.qxf" plugin.log || fail "the $spoiled package was not chosen"
done
# The refused packages: the file is damaged, nothing was written; only the power cut asks for a
# reboot.
grep -q 'Firmware updater shows "The firmware file is damaged: the synthesizer is untouched."' plugin.log \
  || fail "the damaged package was not said to be damaged"
pixels=$(python3 "$here/../lib/png_area.py" damaged.png "388,464,408,18 near E6E8EC 60")
[ "$pixels" -ge 40 ] || fail "the popup's status line is empty after the damaged package ($pixels text pixels)"
[ "$(grep -c 'Firmware updater shows "Firmware update failed. Please reboot your device."' plugin.log)" -eq 1 ] \
  || fail "not exactly one failure asking for a reboot (the power cut's)"
grep -q 'Firmware updater shows "Firmware update success."' plugin.log || fail "no success shown"
# The new version makes a look-up due at once (the server is out of reach); the success stays in
# the popup all the same, until the user acts. The look-up runs on a thread of its own and may be
# logged just before the success is shown: it is looked for after the download.
sed -n '/Firmware download succeeded/,$p' plugin.log | grep -q 'Error connecting to https://127.0.0.1:1/' \
  || fail "no look-up after the update"
after=$(sed -n '/Firmware updater shows "Firmware update success."/,$p' plugin.log)
if grep 'Firmware updater shows "' <<< "$after" | grep -qv 'Firmware update success.'; then
  fail "the success was replaced: $(grep 'Firmware updater shows "' <<< "$after" | tail -n 1)"
fi
grep -q "Firmware updater: synthesizer firmware 3.2.0" plugin.log || fail "the view did not show 3.2.0"
echo "firmware_update: spoiled packages refused, a power cut survived, 3.2.0 flashed from a file"
