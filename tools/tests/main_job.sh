#!/bin/bash
# The main job's last step as a user meets it, in a home of its own: scripts/install.sh installs
# the bundle and shows it in the test host beside the simulated synthesizer (Connect, the
# start-up exchange, a knob's edit reaching the synthesizer), without waiting for a person.
# Arguments: install.sh, build folder, work folder. QNX_MAIN_JOB_HOME names the home to install into
# (a plain user's own); without it the home is <work>/home.
set -euo pipefail
install="$1"
build="$2"
work="$3"
rm -rf "$work"
home=${QNX_MAIN_JOB_HOME:-$work/home}
mkdir -p "$work" "$home"
status=0
HOME="$home" XDG_DATA_HOME="$home/.local/share" QNX_MAIN_JOB_DIR="$work/out" QNX_INTERACTIVE=0 \
  bash "$install" "$build" > "$work/output.txt" 2>&1 || status=$?
cat "$work/output.txt"
[ "$status" = 0 ] || exit "$status"
fail() { echo "main job: $*" >&2; exit 1; }
[ -f "$home/.vst3/Quartonyx Connect.vst3/Contents/x86_64-linux/Quartonyx Connect.so" ] || fail "nothing installed"
grep -q "cutoff knob reached the synthesizer" "$work/output.txt" || fail "no edit reached the synthesizer"
[ -s "$work/out/editor.png" ] || fail "no screenshot kept"
grep -q "screenshot: $work/out/editor.png" "$work/output.txt" || fail "the screenshot's place is not told"
# What is harmless stays quiet; anything else the host or the plug-in printed is shown above.
if grep -nE '^(X error|ALSA lib)' "$work/out/host.log"; then fail "error lines from the host"; fi
