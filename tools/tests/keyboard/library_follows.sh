#!/usr/bin/env bash
# The library page's info panel and current row follow loads made away from the page: from the
# controller keyboard (an encoder step and validate, beside the synthesizer's simulator) and
# from the remote console. The host starts on Init, which no row shows; the keyboard's first
# step shows the first row's "Acid Line" (as the header's first Next loads it, not the row after
# it), its second "Bell Tines", and validate loads it; the Library page then opens on the library's
# rows, "Acid Line" (row 0), Bell Tines (row 1), ... The console's "next" loads the row after
# Bell Tines.
# After each load the loaded preset's row is the current one and the panel shows what a click on
# that row shows.
# Usage: library_follows.sh <standalone host> <bundle> <console tool> <work folder>
# (run by with_keyboard.sh inside with_simulator.sh)
set -uo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
host="$(realpath "$1")"
bundle="$(realpath "$2")"
console="$(realpath "$3")"
work="$(realpath -m "$4")"
fresh_folder "$work"
export QNX_CONSOLE_ENDPOINT="qnx-library-follows-$$"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# Window pixels as in library_info.sh: the header's Library button at (644, 20); row k centred
# at y = 387 + 24k, on 4A505C when current; the panel's fields in (840, 118, 290, 280), left of
# the bank's and the type's menu buttons (whose look after a click on a row is not this check's).
panel=840,118,290,280
current() { # row k is the current one, row j is not
  echo "expect-pixel 700,$((387 + 24 * $1))=4A505C expect-not-pixel 700,$((387 + 24 * $2))=4A505C"
}
# A click on the row above first moves the selection, so that the click on row k is seen to be
# taken (the selection back on row k) before the picture. A click on the row clicked last, within
# 399 ms of it, is a double click (it loads that row): where the row above is the one clicked
# last, row k is clicked first.
same_as_clicked() { # shown.png row reference.png [after-other]
  local first=""
  [ "${4:-}" = after-other ] && first="click 700,$((387 + 24 * $2)) $(current $2 $(($2 - 1)))"
  echo "$first click 700,$((387 + 24 * ($2 - 1))) $(current $(($2 - 1)) $2) click 700,$((387 + 24 * $2)) $(current $2 $(($2 - 1)))" \
    "editor $3 expect-same $1 $3 $panel"
}
# shellcheck disable=SC2046
"$host" "$bundle" kbd-screen "screen.l1=Init" sim-log "IN  B0 63 7D" kbd "turn 1" kbd-screen "screen.l1=Acid Line" kbd "turn 1" kbd-screen "screen.l1=Bell Tines" kbd "click validate" \
  console-event click 644,20 \
  $(current 1 0) editor by-keyboard.png $(same_as_clicked by-keyboard.png 1 by-keyboard-ref.png) \
  write ready done play-until loaded \
  $(current 2 1) editor by-console.png $(same_as_clicked by-console.png 2 by-console-ref.png after-other) \
  close-editor > host.out 2>&1 &
hostpid=$!
trap 'kill "$hostpid" 2> /dev/null' EXIT
fail() { echo "library_follows: $*" >&2; cat host.out >&2; exit 1; }
for _ in $(seq 900); do
  [ -e ready ] && break
  kill -0 "$hostpid" 2> /dev/null || fail "the host ended before the console's load"
  sleep 0.1
done
[ -e ready ] || fail "the host did not reach the console's load"
reply=$("$console" --endpoint "$QNX_CONSOLE_ENDPOINT" --timeout 20000 next)
case $reply in "Loaded preset: "*) ;; *) fail "the console's next answered '$reply'" ;; esac
touch loaded
wait "$hostpid" || fail "a check of the host failed"
trap - EXIT
echo "library_follows: the panel and the current row followed the loads from the keyboard and the console"
