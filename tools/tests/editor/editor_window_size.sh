#!/bin/bash
# The editor's window size, end to end in the test host and in the standalone host, each with
# settings of its own: the settings menu's "Resize Window" choices 75 %, 90 %, Zoom In and Zoom Out
# each resize the host's window at once (the editor asks the host through IPlugFrame::resizeView)
# to the whole panel at that size, found at its scaled place (the morph pad's point and the
# settings button, clicked at its new place for the next choice); the last size is in the user's
# plugin.pref.xml and comes back when the editor opens again and in a new instance.
# Arguments: test host, standalone host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
testhost="$1"
standalone="$2"
bundle="$3"
work="$4/window-size"
fresh_folder "$work"

# At 100 % (1184 x 920): the settings button's centre (567,20), the welcome question's "No"
# (635,502) and the morph pad's point (90,782, QNX_ACCENT E8A33D); the same places scaled to 75 %
# (888 x 690) and 90 % (1066 x 828).
point=E8A33D
run() {
  local host="$1" name="$2"
  export XDG_CONFIG_HOME="$work/$name"
  "$host" "$bundle" editor open.png expect-window 1184x920 click 635,502 expect-pixel 90,782=$point \
    menu-item "Resize Window|75%" click 567,20 expect-window 888x690 expect-pixel 68,587=$point \
    editor "$name-75.png" \
    menu-item "Resize Window|90%" click 425,15 expect-window 1066x828 expect-pixel 81,704=$point \
    menu-item "Resize Window|Zoom In" click 510,18 expect-window 1184x920 expect-pixel 90,782=$point \
    menu-item "Resize Window|Zoom Out" click 567,20 expect-window 1066x828 expect-pixel 81,704=$point \
    close-editor editor "$name-again.png" expect-window 1066x828 expect-pixel 81,704=$point \
    close-editor reopen editor "$name-new.png" expect-window 1066x828 expect-pixel 81,704=$point \
    > "$name.out" 2>&1 || { cat "$name.out" >&2; echo "editor_window_size: $name failed" >&2; exit 1; }
  # 90 % is the second of the three sizes.
  grep -q '<param name="GUI Size" value="0.5' "$XDG_CONFIG_HOME/Quartonyx Connect/plugin.pref.xml" \
    || { echo "editor_window_size: $name: plugin.pref.xml keeps no size" >&2; exit 1; }
}
run "$testhost" testhost
run "$standalone" standalone

# The library page resized while it is closed: the window goes 75 %, 90 % and back to 100 %, then
# the header's Library button (644, 20) opens the page. Its preset info panel from its title down
# to the last set's label (828, 44, 348, 640: the labels Styles and Genres with the sets below them)
# is drawn as a host that opens the page at 100 % without a resize draws it (the last set may sit
# a pixel off: three resizes round its place three times). Both hosts wait for the library's first
# row (its separator, 393E44, at (500, 397)); the first one makes the library, so both show the same.
library="$work/library"
export XDG_CONFIG_HOME="$library/config" XDG_DATA_HOME="$library/data"
"$testhost" "$bundle" editor library-start.png click 635,502 click 644,20 expect-pixel 500,397=393E44 \
  close-editor > library-start.out 2>&1 || { cat library-start.out >&2; echo "editor_window_size: the library's start failed" >&2; exit 1; }
"$testhost" "$bundle" editor library-closed.png \
  menu-item "Resize Window|75%" click 567,20 expect-window 888x690 \
  menu-item "Resize Window|90%" click 425,15 expect-window 1066x828 \
  menu-item "Resize Window|100%" click 510,18 expect-window 1184x920 \
  click 644,20 expect-pixel 500,397=393E44 editor library-resized.png close-editor \
  > library-resized.out 2>&1 || { cat library-resized.out >&2; echo "editor_window_size: the resized host failed" >&2; exit 1; }
"$testhost" "$bundle" editor library-closed-again.png click 644,20 expect-pixel 500,397=393E44 \
  editor library-unresized.png expect-same library-unresized.png library-resized.png 828,44,348,640 close-editor \
  > library-unresized.out 2>&1 || { cat library-unresized.out >&2; echo "editor_window_size: the library page resized while closed is not drawn as at 100 %" >&2; exit 1; }
echo "editor_window_size: each choice resizes the host's window at once; the size is kept"
echo "editor_window_size: the library page resized while closed opens as it does at 100 %"
