#!/bin/bash
# The editor in a window for a person (editor-window, wait-editor-closed), run as a user runs the
# host beside the synthesizer: each way the window goes ends the wait, the editor's view removed,
# and the host goes on with its next command or ends with an error status, never waiting for good.
#  close    the window manager's close (openbox, started once the window shows, asked as a task
#           bar asks; without openbox the message a window manager sends, WM_DELETE_WINDOW): the
#           window takes that message, and the host goes on;
#  destroy  another program destroys the window (xdotool windowclose): the host goes on, and each
#           X error about the window that went is told once;
#  kill     another program kills the host's X connection (xdotool windowkill, as a window manager
#           closes a window that takes no WM_DELETE_WINDOW): the host ends with an error status.
# Arguments: test host, product bundle, work folder (run by with_simulator.sh on a display of its
# own).
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
lib=$(cd "$(dirname "$0")/../lib" && pwd)
for tool in xdotool xprop python3; do
  command -v $tool > /dev/null || fail "$tool is not installed"
done
host_pid=
wm_pid=
# wait_ended <seconds> <what> <pid>: until the child ends, at most that long; its status, or 124
# (said) when it is still running then. The timer is the bound, the child's end what is waited for.
wait_ended() {
  local seconds=$1 what=$2 pid=$3
  sleep "$seconds" &
  local timer=$!
  wait -n "$pid" "$timer" 2> /dev/null
  if kill -0 "$pid" 2> /dev/null; then
    echo "$e2e_script: $what: not within $seconds s" >&2
    return 124
  fi
  kill "$timer" 2> /dev/null
  wait "$timer" 2> /dev/null
  wait "$pid"
}
stop() {
  local pid
  for pid in $host_pid $wm_pid; do
    kill "$pid" 2> /dev/null || continue
    wait_ended 10 "a program of the check ending on its TERM" "$pid" > /dev/null 2>&1 ||
      kill -KILL "$pid" 2> /dev/null || true
  done
}
trap stop EXIT
# wait_until <seconds> <what> <command>...: until the command succeeds, at most that long.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    if [ $SECONDS -ge $end ]; then
      echo "$e2e_script: $what: not within $seconds s" >&2
      return 1
    fi
    sleep 0.05
  done
}
tell() {
  echo "--- $case: the host's output" >&2
  cat "$case.out" >&2 || true
  echo "--- $case: its errors (first 40 lines)" >&2
  head -n 40 "$case.err" >&2 || true
}
managed() { xprop -id "$window" WM_STATE 2> /dev/null | grep -q "window state"; }

for case in close destroy kill; do
  "$host" "$bundle" editor-window wait-editor-closed write after.txt "$case" > "$case.out" 2> "$case.err" &
  host_pid=$!
  wait_until 120 "$case: the host waiting for its window to be closed" grep -q "waiting for the window to be closed" \
    "$case.out" || { tell; fail "$case: the editor's window did not open"; }
  window=$(xdotool search --name '^Quartonyx Connect$' | head -n 1)
  [ -n "$window" ] || { tell; fail "$case: no window named Quartonyx Connect"; }
  protocols=$(xprop -id "$window" WM_PROTOCOLS)
  grep -q WM_DELETE_WINDOW <<< "$protocols" || { tell; fail "$case: the window takes no WM_DELETE_WINDOW ($protocols)"; }
  case $case in
    close)
      if command -v openbox > /dev/null; then
        openbox --sm-disable > openbox.log 2>&1 &
        wm_pid=$!
        wait_until 60 "openbox managing the window" managed || { tell; fail "openbox did not take the window"; }
        python3 "$lib/close_window.py" --window-manager "$window"
      else
        python3 "$lib/close_window.py" "$window"
      fi
      ;;
    destroy) xdotool windowclose "$window" ;;
    kill) xdotool windowkill "$window" ;;
  esac
  status=0
  wait_ended 60 "$case: the host going on or ending" "$host_pid" || status=$?
  [ $status -eq 124 ] && { tell; fail "$case: the host still waits"; }
  host_pid=
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2> /dev/null || true
    wait_ended 10 "openbox ending" "$wm_pid" > /dev/null || kill -KILL "$wm_pid" 2> /dev/null || true
    wm_pid=
  fi
  case $case in
    close) said="closed by the user" wanted=0 ;;
    destroy) said="the window was destroyed by another program" wanted=0 ;;
    kill) said="the connection to the X display broke; the editor's view is removed" wanted=1 ;;
  esac
  grep -q "$said" "$case.out" "$case.err" || { tell; fail "$case: the host did not say \"$said\""; }
  [ $status -eq $wanted ] || { tell; fail "$case: the host ended with status $status, not $wanted"; }
  grep -q "^editor closed$" "$case.out" || { tell; fail "$case: the editor's view was not removed"; }
  if [ $wanted -eq 0 ] && ! grep -qx "$case" after.txt 2> /dev/null; then
    tell
    fail "$case: the host did not go on with its next command"
  fi
  repeated=$(grep '^X error' "$case.err" | sort | uniq -d || true)
  [ -z "$repeated" ] || { tell; fail "$case: X errors told more than once: $repeated"; }
  rm -f after.txt
done
echo "editor_window_close: closed, destroyed and cut off, the window ends the wait each time"
