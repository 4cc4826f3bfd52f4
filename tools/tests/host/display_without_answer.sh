#!/bin/bash
# The test host on an X display that takes connections and never answers them (a server that
# listens but never got going) ends within its bound and says why, instead of waiting in
# XOpenDisplay for good. The display is a listener on a free display number's socket, claimed
# with its lock file as an X server claims it.
# The host opens the display only for an editor, so the check opens the test instrument's.
# Usage: display_without_answer.sh <test host> <bundle>
set -euo pipefail
host="$1"
bundle="$2"
mkdir -p /tmp/.X11-unix
number=""
for n in $(seq 600 699); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && (set -o noclobber; echo "$$" > "/tmp/.X$n-lock") 2> /dev/null; then
    number=$n
    break
  fi
done
[ -n "$number" ] || { echo "display_without_answer: no free display number" >&2; exit 1; }
socket="/tmp/.X11-unix/X$number"
python3 -c '
import socket, sys
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(sys.argv[1])
listener.listen(8)
print("ready", flush=True)
held = []
while True:
    held.append(listener.accept()[0])
' "$socket" > listener.out &
listener=$!
trap 'kill "$listener" 2> /dev/null || true; rm -f "$socket" "/tmp/.X$number-lock"' EXIT
for _ in $(seq 100); do
  grep -q ready listener.out 2> /dev/null && break
  sleep 0.05
done
grep -q ready listener.out || { echo "display_without_answer: the listener did not start" >&2; exit 1; }
status=0
QNX_TESTHOST_DISPLAY_SECONDS=2 DISPLAY=":$number" timeout 60 "$host" "$bundle" editor editor.png > host.out 2>&1 || status=$?
cat host.out
[ "$status" -ne 124 ] || { echo "display_without_answer: the host still waited after 60 s" >&2; exit 1; }
[ "$status" -ne 0 ] || { echo "display_without_answer: the host ended well on a display that never answered" >&2; exit 1; }
grep -q "the X display :$number gave no answer to a connection within 2 s" host.out \
  || { echo "display_without_answer: the host did not say why it ended" >&2; exit 1; }
echo "display_without_answer: the host ended after its bound and said why"
