#!/bin/bash
# A session saved before any preset was loaded reopens under the start-up sound's name, end to end
# in the test host without a synthesizer: a first host saves its sound as it started ("Init") and
# once edited ("Init*"); each session restored by a new host in a home of its own shows the same
# name in the header, not "STATE", and the saved state names no preset "STATE".
# Arguments: test host, product bundle, work folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/restore-start-up-name"
# Window pixels at 100 %: the welcome question's box (600, 420) while it shows and its "No"
# (636, 502); the header's preset name within (296, 7, 168, 26).
name=296,7,168,26
welcome=(click-if-pixel 600,420=262A31/1B1D22 636,502)
HOME="$work/home-save" "$host" "$bundle" editor open.png "${welcome[@]}" sync editor plain.png save plain.state \
  mark-screen set VCO_1_Pulse_Width=0.7 expect-changed "$name" sync editor edited.png save edited.state \
  close-editor > saved.out 2>&1 || { cat saved.out >&2; fail "the first host did not save its sessions"; }
grep -q 'editor: no X display' saved.out && { echo "editor: no X display"; exit 0; }
for session in plain edited; do
  "$host" "$bundle" raw-state "$session.state" "$session.raw" > "raw-$session.out" 2>&1 \
    || { cat "raw-$session.out" >&2; fail "the $session session's state does not read"; }
  # A text of the archive is its length and its characters: the preset's name and bank.
  if grep -aqE '(^| )5 STATE( |$)' "$session.raw"; then
    fail "the $session session is saved under the name \"STATE\""
  fi
  HOME="$work/home-$session" "$host" "$bundle" restore "$session.state" sync editor "restored-$session-open.png" \
    "${welcome[@]}" sync editor "restored-$session.png" expect-same "$session.png" "restored-$session.png" "$name" \
    close-editor > "restored-$session.out" 2>&1 || {
    cat "restored-$session.out" >&2
    fail "the restored $session session shows another name or did not restore ($(python3 "$here/../lib/png_area.py" \
      "restored-$session.png" "$name bright 150" 2>/dev/null || echo no) text pixels in its name, $(python3 \
      "$here/../lib/png_area.py" "$session.png" "$name bright 150") when saved)"
  }
done
echo "restore_start_up_name: sessions saved before any preset was loaded reopen as \"Init\" and \"Init*\""
