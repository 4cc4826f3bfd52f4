#!/bin/bash
# The remote console of two users on one machine: root and a plain user (made with useradd when
# missing) each run the standalone host with the console on the same endpoint name at once.
# Before they start, root leaves lock files nobody holds where another user would trip on them:
# at the endpoint's old place in /tmp, and in the plain user's own runtime folder. Then each
# user's console tool reaches that user's own plug-in (a cutoff set by one is not seen by the
# other), a link to the other user's socket is refused with that reason, a console whose server
# never answers says that it got no answer in time, and once the hosts have ended no
# socket or lock file of theirs is left and the tool says that no server runs.
# Run by anybody but root it is skipped (exit 77): a second user cannot be made.
# Arguments: test host (as "Standalone Korvane"), product bundle, console tool, work folder.
set -uo pipefail
host="$(realpath "$1")"
bundle="$(realpath "$2")"
console="$(realpath "$3")"
work="$(realpath -m "$4")"
user=qnxconsole
if [ "$(id -u)" != 0 ]; then
  echo "console_users: not root: no second user can be made: skipped"
  exit 77
fi
if ! id "$user" > /dev/null 2>&1; then
  command -v useradd > /dev/null || { echo "console_users: no useradd: skipped"; exit 77; }
  useradd -m -s /bin/bash "$user"
fi
uid=$(id -u "$user")
for f in "$host" "$bundle" "$console"; do
  runuser -u "$user" -- test -r "$f" || { echo "console_users: FAIL: the user $user cannot read $f" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
chmod 755 "$work"
cd "$work"
endpoint="qnx-console-users-$$"
export QNX_CONSOLE_ENDPOINT="$endpoint"
export QUARTONYX_NO_WELCOME=1
# Root's session names its runtime folder; the plain user's names none (as a login without a
# session manager): its folder is then /tmp/Korvane-<uid>.
# A short path of its own: a local socket's path is limited to 107 bytes, which a deep build
# folder would pass.
export XDG_RUNTIME_DIR="$(mktemp -d /tmp/qnx-cu.XXXXXX)"
other="$work/other"
mkdir -m 700 "$other"
chown "$user" "$other"
otherrun="/tmp/Korvane-$uid"
as_other() {
  runuser -u "$user" -- env -i HOME="$other" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 QUARTONYX_NO_WELCOME=1 QNX_CONSOLE_ENDPOINT="$endpoint" XDG_DATA_HOME="$other/data" \
    XDG_CONFIG_HOME="$other/config" "$@"
}

failures=0
fail() {
  echo "console_users: FAIL: $*" >&2
  failures=$((failures + 1))
}
# Locks left by root with no holder: where every user's endpoint once was, and in the plain
# user's own folder (made by that user, as the user's first console would).
planted="/tmp/Korvane.$endpoint.lock"
(umask 077 && : > "$planted")
as_other mkdir -p -m 700 "$otherrun"
(umask 077 && : > "$otherrun/Korvane.$endpoint.lock")

XDG_DATA_HOME="$work/root-data" XDG_CONFIG_HOME="$work/root-config" "$host" "$bundle" sync console-event \
  play-until root-done > root.out 2>&1 &
rootpid=$!
as_other "$host" "$bundle" sync console-event play-until "$work/other-done" > other.out 2>&1 &
otherpid=$!
trap 'touch root-done other-done; kill "$rootpid" "$otherpid" 2> /dev/null; rm -f "$planted"; rm -rf "$XDG_RUNTIME_DIR"' EXIT

# ask_root / ask_other <line...>: the reply on stdout, the tool's message on stderr, status in $asked.
ask_root() {
  "$console" --endpoint "$endpoint" --timeout 5000 "$@"
  asked=$?
}
ask_other() {
  as_other "$console" --endpoint "$endpoint" --timeout 5000 "$@"
  asked=$?
}
# wait_console <ask function>: the user's console answers within 30 s.
wait_console() {
  for _ in $(seq 150); do
    "$1" "--complete 0 he" > /dev/null 2> last-error.txt
    [ "$asked" -eq 0 ] && return 0
    sleep 0.2
  done
  fail "$1: no console answers ($(cat last-error.txt))"
  return 1
}
wait_console ask_root
wait_console ask_other

# Each console reaches its own user's plug-in.
ask_root 'set Steiner_Cutoff 0.75n' > root-set.txt
ask_other 'set Steiner_Cutoff 0.25n' > other-set.txt
[ "$(cat root-set.txt)" == '"Steiner_Cutoff" -> 0.750000n' ] || fail "root's set answered '$(cat root-set.txt)'"
[ "$(cat other-set.txt)" == '"Steiner_Cutoff" -> 0.250000n' ] || fail "the other's set answered '$(cat other-set.txt)'"
ask_root 'get Steiner_Cutoff' > root-get.txt
ask_other 'get Steiner_Cutoff' > other-get.txt
grep -q '(0\.750000)$' root-get.txt || fail "root's plug-in holds '$(cat root-get.txt)'"
grep -q '(0\.250000)$' other-get.txt || fail "the other's plug-in holds '$(cat other-get.txt)'"
# The endpoints are in each user's own folder, and the lock left there by root was taken over.
[ -S "$XDG_RUNTIME_DIR/Korvane.$endpoint" ] || fail "root's endpoint is not in its runtime folder"
[ -S "$otherrun/Korvane.$endpoint" ] || fail "the other's endpoint is not in its runtime folder"
[ "$(stat -c %u "$otherrun/Korvane.$endpoint.lock" 2> /dev/null)" == "$uid" ] \
  || fail "the other's lock file is not the user's own"
[ "$(stat -c %a "$otherrun")" == 700 ] || fail "the other's runtime folder is open to others"

# A link to the other user's socket where root's endpoint would be: refused, with the reason.
ln -s "$otherrun/Korvane.$endpoint" "$XDG_RUNTIME_DIR/Korvane.$endpoint-link"
"$console" --endpoint "$endpoint-link" --timeout 2000 help > /dev/null 2> link-error.txt
linked=$?
[ "$linked" -eq 1 ] || fail "a console of another user's server ended with $linked"
grep -q "another user's server (user id $uid)" link-error.txt || fail "another user's server: '$(cat link-error.txt)'"
rm -f "$XDG_RUNTIME_DIR/Korvane.$endpoint-link"

# A server of root's own that takes the connection and never answers: the console says it got
# no answer in time.
rm -f silent-ready
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(3)
open(sys.argv[2], "w").close()
time.sleep(30)' "$XDG_RUNTIME_DIR/Korvane.$endpoint-silent" silent-ready &
silent=$!
for _ in $(seq 100); do
  [ -e silent-ready ] && break
  sleep 0.1
done
"$console" --endpoint "$endpoint-silent" --timeout 1500 help > /dev/null 2> timeout-error.txt
grep -q "no answer within 1500 ms" timeout-error.txt || fail "a server that does not answer: '$(cat timeout-error.txt)'"
kill "$silent" 2> /dev/null
wait "$silent" 2> /dev/null
rm -f "$XDG_RUNTIME_DIR/Korvane.$endpoint-silent"

# Both hosts end; their endpoints go with them.
touch root-done other-done
for pid in "$rootpid" "$otherpid"; do
  wait "$pid" || fail "a host ended with $? ($(tail -n 3 root.out other.out | tr '\n' ' '))"
done
left=$(ls -A "$XDG_RUNTIME_DIR" "$otherrun" | grep -F "Korvane.$endpoint")
[ -z "$left" ] || fail "files left behind: $left"
left=$(ls -A /tmp | grep -F "Korvane.$endpoint" | grep -vxF "Korvane.$endpoint.lock")
[ -z "$left" ] || fail "files left in /tmp: $left"
ask_other help > /dev/null 2> none-error.txt
[ "$asked" -eq 1 ] || fail "a console without a server ended with $asked"
grep -q "no server is running" none-error.txt || fail "no server: '$(cat none-error.txt)'"

if [ "$failures" -gt 0 ]; then
  echo "--- root's host" >&2
  tail -20 root.out >&2
  echo "--- the other's host" >&2
  tail -20 other.out >&2
  exit 1
fi
echo "console_users: two users' consoles on one endpoint name each reached their own plug-in past" \
  "locks left by root; another user's server, a silent one and none were each named; nothing was left behind"
