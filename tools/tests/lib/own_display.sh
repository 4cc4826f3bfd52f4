#!/bin/bash
# Runs a command on a virtual X display of its own, so that an end-to-end check's clicks and keys
# (sent through XTest to the pointer's window and the focused one) and its screen reads meet only
# its own windows, whatever other tests show on the display ctest runs under. Without Xvfb the
# command runs on the current display.
# Usage: own_display.sh <command> [argument]...
set -euo pipefail
command -v Xvfb > /dev/null || exec "$@"
numberfile=$(mktemp)
# -noreset: by default the server starts over whenever its last client has gone (each test host
# that ends, the probe below), and a connection that came while it did so was seen taken and never
# answered: under load the next test host then waited in XOpenDisplay for good.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$numberfile" > /dev/null 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; rm -f "$numberfile"' EXIT
# The server writes its display number (a line) once it listens; a loaded machine may take a
# while to get it that far.
for _ in $(seq 1 600); do
  grep -q '^[0-9][0-9]*$' "$numberfile" 2> /dev/null && break
  kill -0 "$server" 2> /dev/null || { echo "own_display: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
grep -q '^[0-9][0-9]*$' "$numberfile" || { echo "own_display: Xvfb gave no display number within 30 s" >&2; exit 1; }
display=":$(head -n 1 "$numberfile")"
# Listening is not answering: the command starts once a client of the display was answered (a
# server that takes connections and never answers them would hold the command up for good).
if command -v xdpyinfo > /dev/null; then
  timeout 60 xdpyinfo -display "$display" > /dev/null 2>&1 \
    || { echo "own_display: Xvfb on $display answered no connection within 60 s" >&2; exit 1; }
fi
DISPLAY="$display" "$@"
