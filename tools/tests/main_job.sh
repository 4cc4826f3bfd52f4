#!/bin/bash
# The main job's last step as a new user meets it on a fresh machine without a display, in a
# fresh home of its own: scripts/install.sh installs the bundle and shows it in the test host
# beside the simulated synthesizer on an X server of its own, without waiting for a person. It
# is a first start: the editor asks whether to take the tour, the job answers "No", then Connect,
# the start-up exchange and a knob's edit reaching the synthesizer. Whatever install.sh started
# (the simulator, the X server) and its work folder are gone when it ends.
# Arguments: install.sh, build folder, work folder. QNX_MAIN_JOB_HOME names the home to install into
# (a plain user's own); without it the home is <work>/home.
set -euo pipefail
install="$1"
build="$2"
work="$3"
rm -rf "$work"
home=${QNX_MAIN_JOB_HOME:-$work/home}
mkdir -p "$work/tmp" "$home"
status=0
env -u DISPLAY -u XAUTHORITY -u QUARTONYX_NO_WELCOME HOME="$home" XDG_DATA_HOME="$home/.local/share" \
  XDG_CONFIG_HOME="$home/.config" TMPDIR="$work/tmp" QNX_MAIN_JOB_DIR="$work/out" QNX_INTERACTIVE=0 \
  bash "$install" "$build" > "$work/output.txt" 2>&1 || status=$?
cat "$work/output.txt"
fail() { echo "main job: $*" >&2; exit 1; }
left=$(pgrep -af -- "$work/tmp" || true)
[ -z "$left" ] || fail "install.sh left running: $left"
[ -z "$(ls -A "$work/tmp")" ] || fail "install.sh left in its temporary folder: $(ls -A "$work/tmp")"
[ "$status" = 0 ] || exit "$status"
grep -q 'a first start: the editor asked whether to take the tour ("Welcome"), answered "No"' "$work/output.txt" \
  || fail "a new user's first start did not ask the welcome question"
[ -f "$home/.vst3/Quartonyx Connect.vst3/Contents/x86_64-linux/Quartonyx Connect.so" ] || fail "nothing installed"
grep -q "cutoff knob reached the synthesizer" "$work/output.txt" || fail "no edit reached the synthesizer"
[ -s "$work/out/editor.png" ] || fail "no screenshot kept"
grep -q "screenshot: $work/out/editor.png" "$work/output.txt" || fail "the screenshot's place is not told"
# What is harmless stays quiet; anything else the host or the plug-in printed is shown above.
if grep -nE '^(X error|ALSA lib)' "$work/out/host.log"; then fail "error lines from the host"; fi
