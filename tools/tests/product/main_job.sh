#!/bin/bash
# The main job's last step as a new user meets it on a fresh machine without a display, in a
# fresh home of its own: scripts/install.sh installs the bundle and shows it in the test host
# beside the simulated synthesizer on an X server of its own, without waiting for a person. It
# is a first start: the editor asks whether to take the tour, the job answers "No", then Connect,
# the start-up exchange and a knob's edit reaching the synthesizer. Whatever install.sh started
# (the simulator, the X server) and its work folder are gone when it ends, also when it is stopped
# while the host runs (an earlier run in a home of its own).
# A build folder the user cannot write to (a plain user's run of another user's build) keeps the
# job's files in the user's cache folder, where install.sh puts them by itself.
# Arguments: install.sh, build folder, work folder. QNX_MAIN_JOB_HOME names the home to install into
# (a plain user's own); without it the home is <work>/home.
set -euo pipefail
install="$1"
build="$2"
work="$3"
rm -rf "$work"
home=${QNX_MAIN_JOB_HOME:-$work/home}
mkdir -p "$work/tmp" "$home"
fail() { echo "main job: $*" >&2; exit 1; }
job() { # home, output folder (empty: install.sh's own choice): install.sh as a new user without a
  # display runs it (in this process)
  local given=()
  [ -z "$2" ] || given=(QNX_MAIN_JOB_DIR="$2")
  exec env -u DISPLAY -u XAUTHORITY -u QUARTONYX_NO_WELCOME -u QNX_MAIN_JOB_DIR -u XDG_CACHE_HOME HOME="$1" \
    XDG_DATA_HOME="$1/.local/share" XDG_CONFIG_HOME="$1/.config" TMPDIR="$work/tmp" "${given[@]}" \
    QNX_INTERACTIVE=0 bash "$install" "$build"
}
nothing_left() {
  local left
  left=$(pgrep -af -- "$work/tmp" || true)
  [ -z "$left" ] || fail "install.sh left running $1: $left"
  [ -z "$(ls -A "$work/tmp")" ] || fail "install.sh left in its temporary folder $1: $(ls -A "$work/tmp")"
}

# Stopped (SIGTERM) once the host shows the editor: it ends what it started and says so.
mkdir -p "$work/stopped-home"
(job "$work/stopped-home" "$work/stopped") > "$work/stopped.txt" 2>&1 &
stopped=$! # install.sh itself: the subshell became it
for _ in $(seq 600); do
  grep -q $'^editor\t' "$work/stopped/host.log" 2> /dev/null && break
  kill -0 "$stopped" 2> /dev/null || break
  sleep 0.1
done
grep -q $'^editor\t' "$work/stopped/host.log" 2> /dev/null || { cat "$work/stopped.txt"; fail "the host never showed the editor"; }
kill -TERM "$stopped"
status=0
wait "$stopped" || status=$?
[ "$status" = 143 ] || { cat "$work/stopped.txt"; fail "a stopped run ended with $status, not 143"; }
grep -q "install.sh: stopped: what it started is stopped" "$work/stopped.txt" || fail "a stopped run did not say so"
nothing_left "when stopped"

out="$work/out"
given=$out
if [ ! -w "$build" ]; then
  out="$home/.cache/Quartonyx/main-job"
  given=
fi
status=0
(job "$home" "$given") > "$work/output.txt" 2>&1 || status=$?
cat "$work/output.txt"
nothing_left "at its end"
[ "$status" = 0 ] || exit "$status"
grep -q 'a first start: the editor asked whether to take the tour ("Welcome"), answered "No"' "$work/output.txt" \
  || fail "a new user's first start did not ask the welcome question"
[ -f "$home/.vst3/Quartonyx Connect.vst3/Contents/x86_64-linux/Quartonyx Connect.so" ] || fail "nothing installed"
grep -q "cutoff knob reached the synthesizer" "$work/output.txt" || fail "no edit reached the synthesizer"
[ -s "$out/editor.png" ] || fail "no screenshot kept in $out"
grep -q "screenshot: $out/editor.png" "$work/output.txt" || fail "the screenshot's place is not told"
# What is harmless stays quiet; anything else the host or the plug-in printed is shown above.
if grep -nE '^(X error|ALSA lib)' "$out/host.log"; then fail "error lines from the host"; fi
