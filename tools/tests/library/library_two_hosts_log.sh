#!/usr/bin/env bash
# A preset saved by a host program whose library page was open before another host program started
# reaches that other program, end to end: host A (on a display of its own) opens its library page
# over the user bank "Bank 2" (Tone 1); host B starts only then (another process on the same
# library) and opens its page; host A's "Save Preset As..." saves the loaded preset as "Tone 2"
# into the new bank "Bank 3". Host B's banks row then lists "Bank 3": the database both read got
# the row (host B's start left host A's write-ahead log in place) and B's watch saw the change.
# Usage: library_two_hosts_log.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
here=$(cd "$(dirname "$0")" && pwd)
seed "Tone 1" "Bank 2" 0.5
cd "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# Window pixels as in library_bank_two_hosts.sh.
page=(click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44)
bash "$here/../lib/own_display.sh" "$host" "$bundle" "${page[@]}" double-click 100,387 sync write a-ready.txt 1 \
  expect-file-line b-ready.txt 1 \
  menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D \
  click 650,345 key ctrl+a type "Tone 2" click 600,381 key ctrl+a type "Bank 3" click 782,602 \
  pointer-move 400,880 expect-pixel 800,595=262A31 expect-file-line "$user/Bank 3/Tone 2" "Tone 2" write a-saved.txt 1 \
  expect-file-line b-done.txt 1 close-editor > a.out 2>&1 &
a_pid=$!
ready=0
for _ in $(seq 1200); do
  [ -e a-ready.txt ] && { ready=1; break; }
  kill -0 "$a_pid" 2> /dev/null || break
  sleep 0.05
done
if [ "$ready" -ne 1 ]; then
  echo 1 > b-done.txt
  wait "$a_pid" || true
  cat a.out >&2 || true
  fail "host A did not open its library page within 60 s"
fi
b_status=0
"$host" "$bundle" "${page[@]}" expect-pixel 420,150=262A31 write b-ready.txt 1 \
  expect-file-line a-saved.txt 1 expect-pixel 420,150=2D323B editor b-listed.png write b-done.txt 1 \
  close-editor > b.out 2>&1 || b_status=$?
[ "$b_status" -eq 0 ] || echo 1 > b-done.txt
a_status=0
wait "$a_pid" || a_status=$?
if [ "$a_status" -ne 0 ] || [ "$b_status" -ne 0 ]; then
  for side in a b; do echo "--- host ${side^^}" >&2; cat "$side.out" >&2 || true; done
  fail "the bank host A saved into after host B started was not listed by host B (or a host's commands failed)"
fi
echo "library_two_hosts_log: host B listed the bank host A saved into after B started"
