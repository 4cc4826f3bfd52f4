#!/bin/bash
# Texts a user reads on the shipped panel, from the screenshots' pixels: the firmware popup (the
# settings menu's "Firmware Update") names its two versions' lines "Synthesizer firmware" and
# "Latest firmware" readably (contrast 4.5 at least against the popup).
# Arguments: test host, product bundle, work folder.
set -euo pipefail
host="$1"
bundle="$2"
work="$3/panel_texts"
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail() { echo "editor_panel_texts: $*" >&2; exit 1; }
. "$here/contrast.sh"
# Places in the shipped layout at 100 %: the settings button at (567,20), whose menu the host
# answers with "Firmware Update"; the popup at (372,360), its background (262A31) at (492,395); its
# labels at (388,400) and (388,420), 150 x 18.
"$host" "$bundle" editor open.png expect-pixel 492,420=1B1D22 \
  menu-item "Firmware Update" click 567,20 expect-pixel 492,395=262A31 editor firmware.png close-editor
readable firmware.png '"Synthesizer firmware"' 388 400 150 18
readable firmware.png '"Latest firmware"' 388 420 150 18
echo "editor_panel_texts: the firmware popup's labels read"
