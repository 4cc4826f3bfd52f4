#!/bin/bash
# The session log key as a new user meets it, end to end: a home without a desktop folder, the
# shipped panel in the test host, Control+Shift+L pressed on the editor. The log starts in a file
# "Quartonyx Connect_Log.txt_<start>" in the desktop folder, made for it, beginning with its own
# header line. Then the names of the next minute's starts are already taken (as by another
# process started in the same second): the next host's log is a file of its own ("-2"), and the
# file already there keeps what it held.
# Arguments: test host, product bundle, work folder.
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$1" "$2" "$3/log-key"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DESKTOP_DIR
mkdir -p "$HOME"
desktop="$HOME/Desktop"
base="Quartonyx Connect_Log.txt_"
# (1100,12) is E8A33D once the editor shows; the first start's welcome question (its box at
# (600,420), "No" at (636,502)) is answered first, as a user does: while it shows it takes the keys.
# Then a click on the panel's empty corner (1140,800) gives the editor the keyboard, as a user's
# click in the window does (a key sent to a window that has no focus yet reaches nothing).
# The key is handled on the message thread, which sync waits for, and the log file is made there.
press_log_key() {
  "$host" "$bundle" editor "open-$1.png" expect-pixel 1100,12=E8A33D click-if-pixel 600,420=262A31/1B1D22 636,502 \
    click 1140,800 key ctrl+shift+l sync close-editor > "$work/host-$1.txt" 2>&1 \
    || { cat "$work/host-$1.txt"; fail "the test host failed ($1)"; }
}
# The file a log of this name began with its own header, or a failure.
expect_own_header() {
  head -n 1 "$1" | grep -qxF "#### Log file $1" || fail "$1 does not begin with its own header: $(head -c 200 "$1")"
}

press_log_key first
[ -d "$desktop" ] || fail "no desktop folder was made"
mapfile -t logs < <(find "$desktop" -maxdepth 1 -name "${base}*" | sort)
[ "${#logs[@]}" = 1 ] || fail "expected one log on the desktop, found ${#logs[@]}: ${logs[*]:-none}"
expect_own_header "${logs[0]}"

# The names of the starts of the next 60 seconds, as the log names them, held by another process.
rm -f "$desktop/$base"*
now=$(date +%s)
for ((s = now; s < now + 60; s++)); do
  stamp=$(LC_ALL=C date -d "@$s" +%Y_%b_%e_%H-%M-%S)
  echo "another process's log" > "$desktop/$base${stamp// /_}"
done
press_log_key second
mapfile -t own < <(find "$desktop" -maxdepth 1 -name "${base}*-2")
[ "${#own[@]}" = 1 ] || fail "the second log took no file of its own: $(ls "$desktop" | tail -n 3)"
expect_own_header "${own[0]}"
taken=${own[0]%-2}
[ "$(cat "$taken")" = "another process's log" ] || fail "the log already at $taken was changed"
echo "editor_log_key: the log key starts a log of its own on a desktop made for it"
