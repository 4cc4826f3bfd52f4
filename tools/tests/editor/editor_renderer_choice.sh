#!/bin/bash
# The editor's renderer as a user chooses it, in a copy of the product bundle that logs to a
# file: on this display (Xvfb, no DRI3 nor DRI2) the editor opens drawn in software; the settings
# menu's "Renderer|OpenGL" attaches an OpenGL context at once and is kept in the user's
# plugin.pref.xml, so the editor opened again (and a new instance) draws through OpenGL;
# "Renderer|Software" and "Renderer|Automatic" are kept the same way; QUARTONYX_RENDERER in the
# host's environment overrides the preference.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
logging_copy "$bundle" "gui notice"
export XDG_CONFIG_HOME="$work/config"
prefs="$XDG_CONFIG_HOME/Quartonyx Connect/plugin.pref.xml"
unset QUARTONYX_RENDERER

# At 100 % (1184 x 920): the settings button's centre (567,20), the welcome question's "No"
# (635,502); the panel's colour between two sections at (492,100). Each host run starts a log of
# its own.
open_host() {
  local name="$1"
  shift
  rm -f "$log"
  "$host" "$copy" "$@" > "$name.out" 2>&1 || { cat "$name.out" >&2; return 1; }
}
open_host first editor open.png click 635,502 expect-pixel 492,100=1B1D22 \
  expect-file-line "$log" "The editor draws in software: the X server offers neither DRI3 nor DRI2" \
  menu-item "Renderer|OpenGL" click 567,20 \
  expect-file-line "$log" "The editor draws through OpenGL: the preference opengl" \
  expect-file-line "$prefs" '<guiStr name="Renderer" value="opengl"' expect-pixel 492,100=1B1D22 editor opengl.png \
  close-editor || fail "the settings menu's OpenGL did not take effect at once or was not kept"
open_host again editor again.png expect-pixel 492,100=1B1D22 \
  expect-file-line "$log" "The editor draws through OpenGL: the preference opengl" \
  menu-item "Renderer|Software" click 567,20 \
  expect-file-line "$log" "The editor draws in software: the preference software" \
  expect-file-line "$prefs" '<guiStr name="Renderer" value="software"' expect-pixel 492,100=1B1D22 \
  close-editor || fail "the next host did not draw as the kept preference says, or Software did not take effect"
# The environment overrides the preference (software, kept above).
QUARTONYX_RENDERER=opengl open_host env editor env.png expect-pixel 492,100=1B1D22 \
  expect-file-line "$log" "The editor draws through OpenGL: QUARTONYX_RENDERER=opengl" \
  menu-item "Renderer|Automatic" click 567,20 \
  expect-file-line "$prefs" '<guiStr name="Renderer" value="auto"' close-editor \
  || fail "QUARTONYX_RENDERER=opengl did not override the preference"
echo "editor_renderer_choice: software by default here, the settings menu's choice applies at once and is kept, the environment overrides it"
