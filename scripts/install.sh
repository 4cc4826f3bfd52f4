#!/usr/bin/env bash
# Installs the built plug-in where Linux hosts look for VST3 plug-ins (~/.vst3): the bundle
# "Quartonyx Connect.vst3" with the parameter XML and the processor library in Contents/Resources;
# and its VST2 entry where VST2 hosts look (~/.vst), as a link to the bundle's library.
#
# Then shows the installed plug-in at work in the test host, an ordinary VST3 host, beside the
# simulated synthesizer, as a user meets it: the plug-in finds the synthesizer on MIDI; Connect in
# its editor makes the instance take it, and the start-up exchange runs (the plug-in reads the
# synthesizer's preset); a knob turned in the editor reaches the synthesizer. This runs on a
# private X display (xvfb-run); the editor's screenshot, the simulator's log of every message and
# the session's state are kept in <build-dir>/main-job (in the user's cache folder,
# ${XDG_CACHE_HOME:-~/.cache}/Quartonyx/main-job, when the build folder is not writable: a
# read-only checkout or another user's build). On a desktop ($DISPLAY set) the editor then
# opens there with that session, connected, and stays open until its window is closed.
#
# A first start asks whether to take the tour (the "Welcome" question over the panel). Run for a
# person (a desktop), the shown part leaves the question for the person's editor; run without one
# (QNX_INTERACTIVE=0), it answers "No" as a user would before pressing Connect.
#
# Everything this script starts (the simulator, a private X server) and its work folder end with
# it, on every path out, an interrupt included.
#
# Environment: QNX_MAIN_JOB_DIR replaces <build-dir>/main-job; QNX_INTERACTIVE=0 never opens the
# editor for a person (the shown part then uses $DISPLAY itself when it is set).
set -euo pipefail
usage() {
  cat <<'USAGE'
Usage: scripts/install.sh [-h | --help] [--] <build-dir>

Installs the plug-in built in <build-dir> for the current user:
  ~/.vst3/Quartonyx Connect.vst3   the VST3 bundle (parameter XML and processor library in
                                   Contents/Resources), replacing an installed one
  ~/.vst/Quartonyx Connect.so      the VST2 entry, a link to the bundle's library
Then shows the installed plug-in in the test host beside the simulated synthesizer (Connect, the
start-up exchange, a knob's edit) and keeps the editor's screenshot, the simulator's log and the
session in <build-dir>/main-job; on a desktop the editor then stays open until its window is
closed.

Options:
  -h, --help   show this help and exit, installing nothing

Environment:
  QNX_MAIN_JOB_DIR   folder for the shown part's files instead of <build-dir>/main-job
  QNX_INTERACTIVE=0  never open the editor for a person
USAGE
}
# The options are read before anything is installed: a wrong one installs nothing.
given=()
options=1
for argument in "$@"; do
  if [ "$options" = 0 ]; then
    given+=("$argument")
    continue
  fi
  case $argument in
    --) options=0 ;;
    -h | --help)
      usage
      exit 0
      ;;
    -*)
      echo "install.sh: unknown option $argument" >&2
      usage >&2
      exit 2
      ;;
    *) given+=("$argument") ;;
  esac
done
if [ "${#given[@]}" != 1 ]; then
  usage >&2
  exit 2
fi
if [ ! -d "${given[0]}" ]; then
  echo "install.sh: no build folder at ${given[0]}" >&2
  usage >&2
  exit 2
fi
build=$(cd "${given[0]}" && pwd)
bundle="$build/bundles/Quartonyx Connect.vst3"
if [ ! -f "$bundle/Contents/x86_64-linux/Quartonyx Connect.so" ]; then
  echo "install.sh: no built bundle at $bundle" >&2
  exit 1
fi
target="${HOME}/.vst3"
installed="$target/Quartonyx Connect.vst3"
mkdir -p "$target"
staging=$(mktemp -d "$target/.QuartonyxConnect.XXXXXX")
work=
sim_pid=
x_pid=
stop() { # a process this script started, and its end awaited
  if [ -n "$1" ]; then kill "$1" 2> /dev/null || true; wait "$1" 2> /dev/null || true; fi
}
host_pid=
cleanup() {
  stop "$host_pid"
  host_pid=
  stop "$sim_pid"
  sim_pid=
  stop "$x_pid"
  x_pid=
  rm -rf "$staging" ${work:+"$work"}
}
trap cleanup EXIT
# Said on the script's own standard error (fd 9), also when the signal comes while a step's
# output goes to a log.
exec 9>&2
trap 'echo "install.sh: interrupted: what it started is stopped" >&9; exit 130' INT
trap 'echo "install.sh: stopped: what it started is stopped" >&9; exit 143' TERM HUP
# The test host runs in the work folder, waited for in the background so that a signal reaches
# cleanup at once (which ends the host too).
in_host() {
  (cd "$work" && exec "$@") &
  host_pid=$!
  local rc=0
  wait "$host_pid" || rc=$?
  host_pid=
  return $rc
}
cp -R "$bundle" "$staging/"
rm -rf "$installed"
mv "$staging/Quartonyx Connect.vst3" "$target/"
echo "installed: $installed"
# VST2 hosts load a plug-in's library by itself from their own folder (~/.vst): the VST2 entry is
# the bundle's library, linked there; through the link it finds the bundle's resources.
vst2="${HOME}/.vst"
mkdir -p "$vst2"
ln -sfn "$installed/Contents/x86_64-linux/Quartonyx Connect.so" "$vst2/Quartonyx Connect.so"
echo "installed: $vst2/Quartonyx Connect.so (the VST2 entry, a link to the bundle's library)"
# Ardour 7's default VST2 path holds system folders only (/usr/lib/lxvst, /usr/lib/vst, ...).
echo "For Ardour 7: add $vst2 to its Linux VST path (Preferences > Plugins > VST) once, then rescan."

host="$build/tools/qnx-testhost"
simulator="$build/simulator/quartonyx-simulator"
if [ ! -x "$host" ] || [ ! -x "$simulator" ]; then
  echo "install.sh: the test host or the simulator is not built: nothing to show the plug-in with"
  exit 0
fi

out=${QNX_MAIN_JOB_DIR:-}
if [ -z "$out" ]; then
  out="$build/main-job"
  if ! mkdir -p "$out" 2> /dev/null || [ ! -w "$out" ]; then
    out="${XDG_CACHE_HOME:-$HOME/.cache}/Quartonyx/main-job"
    echo "install.sh: $build is not writable: the main job's files go to $out"
  fi
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/editor.png" "$out/simulator.log" "$out/host.log" "$out/session.bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/qnx-main-job.XXXXXX")

# The simulated synthesizer serves its MIDI ports from a private folder that the plug-in's device
# link lists (QUARTONYX_VIRTUAL_MIDI_DIR); its memory lives in the user's data folder so presets
# written there persist. Both sides read the same controller definitions.
ports="$work/ports"
mkdir -m 700 "$ports"
export QUARTONYX_VIRTUAL_MIDI_DIR="$ports" QNX_SIM_SOCKET="$ports/qnx.sock" QNX_SIM_LOG="$out/simulator.log"
data="${XDG_DATA_HOME:-$HOME/.local/share}/Quartonyx/simulator"
mkdir -p "$data"
# The simulator and the X server run in sessions of their own: a Ctrl+C in the terminal reaches this
# script (and the host, which ignores it in the background), whose cleanup then stops them in order.
setsid "$simulator" --folder "$ports" --id qnx --memory "$data/memory.bin" --log "$QNX_SIM_LOG" \
  --controllers "$installed/Contents/Resources/controllers/controllers.prefmidi.xml" > "$work/simulator.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
  grep -q '^ready' "$work/simulator.out" 2> /dev/null && break
  sleep 0.1
done
if ! grep -q '^ready' "$work/simulator.out"; then
  echo "install.sh: the simulator did not start:" >&2
  cat "$work/simulator.out" >&2
  exit 1
fi
echo "simulator: a simulated Quartonyx on the MIDI ports \"Quartonyx VST\" (memory $data/memory.bin)"

interactive=0
if [ -n "${DISPLAY:-}" ] && [ "${QNX_INTERACTIVE:-1}" != 0 ]; then interactive=1; fi
# A private X server for the shown part, owned by this script (stopped by cleanup): only clients
# with its cookie get in. The first free display number from 90 on is taken (another server
# starting at the same time makes this one fail: the next number is tried); the server says on a
# pipe when it takes clients, within a bound.
private_display() {
  local number ready="$work/x-ready" answer
  private_auth="$work/Xauthority"
  mkfifo "$ready"
  for number in $(seq 90 189); do
    if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then continue; fi
    rm -f "$private_auth"
    : > "$private_auth"
    xauth -q -f "$private_auth" add ":$number" . "$(mcookie)"
    setsid Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$private_auth" \
      3> "$ready" > "$work/xvfb.log" 2>&1 &
    x_pid=$!
    answer=
    read -r -t 20 answer < "$ready" || true
    if [ "$answer" = "$number" ]; then
      private=":$number"
      return 0
    fi
    stop "$x_pid"
    x_pid=
    if ! grep -q 'already active\|Server is already' "$work/xvfb.log"; then break; fi
  done
  echo "install.sh: no private X server could be started:" >&2
  cat "$work/xvfb.log" >&2
  return 1
}
private=
private_auth=
if [ -z "${DISPLAY:-}" ] || [ "$interactive" = 1 ]; then
  if command -v Xvfb > /dev/null; then
    private_display || exit 1
  elif [ -z "${DISPLAY:-}" ]; then
    echo "install.sh: no X display and no Xvfb: the plug-in's editor cannot be shown" >&2
    exit 1
  fi
fi
shown=(env)
if [ -n "$private" ]; then shown+=(DISPLAY="$private" XAUTHORITY="$private_auth"); fi
# For a person the question is theirs to answer, in their editor (asked once per user): the
# shown part leaves it unasked.
if [ "$interactive" = 1 ]; then shown+=(QUARTONYX_NO_WELCOME=1); fi
shown+=("$host")

# What the simulator logs of the plug-in's messages (IN): reads of the edit buffer (0x19, one per
# block), transfer acknowledgements (0x18), global settings asked (0x43; the start-up exchange
# ends with the last of them, number 5), NRPN numbers (CC 99 and 98: the keep-alive ping is
# 16000, MSB 7D; the Steiner cutoff 24, LSB 18).
fetch='IN  F0 00 20 6B 07 01 .. 03 19 7F 7F'
exchanged='IN  F0 00 20 6B 07 01 .. 02 43 05'
cutoff='IN  B0 62 18'
# A user's steps in the host: the instance of an ordinary host starts inactive and leaves the
# synthesizer alone until Connect is pressed; then it reads the synthesizer's preset. Window
# pixels: the Steiner cutoff's knob is centred on (847, 98), Connect at (1128, 20). On a first
# start the "Welcome" question lies over the panel: (492, 470) is its face (262A31) over the gap
# between two sections (1B1D22), its "No" at (636, 502).
steps=(info sim-silent "$fetch")
if [ "$interactive" = 0 ]; then steps+=(click-if-pixel 492,470=262A31/1B1D22 636,502); fi
# The fetched preset's load ends with the processor's blocks, which this host runs only when told
# (a DAW runs them all the time): blocks after the exchange, before the knob, as a DAW would.
steps+=(
  click 1128,20 sim-log "$fetch"
  process 10 sim-log "$exchanged" process 10
  drag 847,98 0,-60 process 4 sim-log "$cutoff"
  editor "$out/editor.png" save "$out/session.bin" close-editor
)
status=0
in_host "${shown[@]}" "$installed" "${steps[@]}" > "$out/host.log" 2>&1 || status=$?

count() { grep -cE "^ *[0-9]+ IN  $1" "$QNX_SIM_LOG" || true; }
messages=$(count '')
if [ "$status" != 0 ]; then
  echo "install.sh: the plug-in did not work with the simulated synthesizer as it should (the" >&2
  echo "simulator saw $messages messages from it); the host's complaints:" >&2
  grep -v $'\t' "$out/host.log" | tail -n 30 >&2
  echo "whole logs: $out/host.log, $out/simulator.log" >&2
  exit 1
fi
echo "the plug-in in an ordinary VST3 host (the test host) beside the simulated synthesizer:"
if grep -q $'^click-if-pixel\t.*\tclicked' "$out/host.log"; then
  echo "  a first start: the editor asked whether to take the tour (\"Welcome\"), answered \"No\""
fi
echo "  it found the synthesizer and left it alone until Connect was pressed in its editor"
echo "  Connect: the instance took the synthesizer and read its preset ($(count 'F0 00 20 6B 07 01 .. 03 19') blocks of" \
  "the edit buffer, $(count 'F0 00 20 6B 07 01 .. 01 18') acknowledgements) and asked $(count 'F0 00 20 6B 07 01 .. 02 43')" \
  "global settings"
echo "  the editor's cutoff knob reached the synthesizer as NRPN 24; edits sent as NRPN:" \
  "$(($(count 'B0 63 ') - $(count 'B0 63 7D'))), keep-alive pings: $(count 'B0 63 7D')"
echo "  the simulator saw $messages messages from the plug-in: $out/simulator.log"
echo "  the editor's screenshot: $out/editor.png"

if [ "$interactive" = 1 ]; then
  before=$(count '')
  echo "editor: open on your display with this session, connected to the simulator; close its window to end"
  in_host "$host" "$installed" editor-window load "$out/session.bin" wait-editor-closed >> "$out/host.log" 2>&1 \
    || echo "install.sh: the test host ended with an error (see $out/host.log)" >&2
  echo "the simulator saw $(($(count '') - before)) messages from the plug-in while the editor was open"
fi
