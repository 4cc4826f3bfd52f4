#!/usr/bin/env bash
# The plug-in in a host without a display, and in one whose display goes away:
#  - with DISPLAY unset, the plug-in loads, processes, saves and restores its state, its start
#    logs no error, and the host's own output stays out of the plug-in's log;
#  - on a private X server that is stopped while the host runs, the plug-in has opened nothing of
#    the display (the server's audit lists no client of the host) and the host goes on: it
#    processes, saves and restores;
#  - with its editor open when the server stops, the host survives: the plug-in says so in its
#    log, its editor goes dead, and processing, saving and restoring go on.
# Usage: headless_host.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host=$1
bundle=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# A copy of the bundle that logs into the work folder.
logging_copy "$bundle"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
cd "$work"

# 1. No display at all.
env -u DISPLAY "$host" "$copy" process 4 set Morph=0.25 process 2 save headless.bin \
  load headless.bin expect Morph=0.25 process 2 > headless.out 2>&1 || { cat headless.out; fail "no run without a display"; }
if grep -n '| error ' "$log"; then fail "the start logged errors (above)"; fi
# The host's own output stays the host's: none of it in the plug-in's log.
grep -q '^peak' headless.out || { cat headless.out; fail "the host's output is not where the host wrote it"; }
if grep -n '^peak\|^saved' "$log"; then fail "the host's output landed in the plug-in's log"; fi

command -v Xvfb > /dev/null || { echo "headless_host: no Xvfb: the display checks are skipped"; exit 0; }

server=
hostpid=
stop_all() {
  if [ -n "$hostpid" ]; then kill "$hostpid" 2> /dev/null || true; wait "$hostpid" 2> /dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; fi
}
trap stop_all EXIT

# A private X server that reports every client that connects; DISPLAY names it.
start_server() { # audit file
  local numberfile="$work/display.number"
  rm -f "$numberfile"
  Xvfb -displayfd 3 -audit 4 -screen 0 1280x1024x24 -nolisten tcp 3> "$numberfile" > "$1" 2>&1 &
  server=$!
  for _ in $(seq 1 100); do
    [ -s "$numberfile" ] && break
    sleep 0.05
  done
  [ -s "$numberfile" ] || fail "Xvfb gave no display number"
  export DISPLAY=":$(head -n 1 "$numberfile")"
}
# Starts the host in the background, waits for a line of its output, then stops the X server and
# writes display-gone (the host's commands wait for it: "${display_gone[@]}").
display_gone=(expect-file-line "$work/display-gone" gone)
run_and_stop_display() { # output file, line to wait for, host commands...
  local out=$1 marker=$2
  shift 2
  "$host" "$copy" "$@" > "$out" 2>&1 &
  hostpid=$!
  for _ in $(seq 1 600); do
    grep -q "$marker" "$out" 2> /dev/null && break
    kill -0 "$hostpid" 2> /dev/null || break
    sleep 0.05
  done
  grep -q "$marker" "$out" || { cat "$out"; fail "the host did not get to \"$marker\""; }
  kill "$server"
  wait "$server" 2> /dev/null || true
  echo gone > "$work/display-gone"
  server=
  local status=0
  wait "$hostpid" || status=$?
  hostpid=
  return "$status"
}

# 2. A display that goes away while no editor is open: the plug-in never connected to it.
start_server "$work/audit-plain.txt"
rm -f "$work/display-gone"
run_and_stop_display plain.out "^peak" process 4 set Morph=0.5 "${display_gone[@]}" process 4 save plain.bin \
  load plain.bin expect Morph=0.5 process 2 || { cat plain.out; fail "the host did not survive the display's end"; }
grep -q "all commands succeeded" plain.out || { cat plain.out; fail "the host's commands failed"; }
if grep -n "connected" "$work/audit-plain.txt"; then fail "something connected to the display without an editor"; fi
if grep -n '| error ' "$log"; then fail "errors logged (above)"; fi

# 3. The editor open when the display goes away: the host goes on, the editor is dead.
start_server "$work/audit-editor.txt"
rm -f "$work/display-gone"
run_and_stop_display editor.out "^editor	" editor editor.png "${display_gone[@]}" \
  expect-file-line "$log" "The connection to the X display broke" process 4 set Morph=0.75 process 2 \
  save editor.bin load editor.bin expect Morph=0.75 close-editor process 2 \
  || { cat editor.out; fail "the host did not survive the display's end with the editor open"; }
grep -q "all commands succeeded" editor.out || { cat editor.out; fail "the host's commands failed"; }
grep -q "connected" "$work/audit-editor.txt" || fail "the editor never connected to the display"
grep -q "The connection to the X display broke" "$log" || { cat "$log"; fail "the plug-in did not tell of the lost display"; }
echo "headless_host: no display, a display that went away, and an editor that lost it: the host went on"
