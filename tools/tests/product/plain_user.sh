#!/usr/bin/env bash
# The main job and the library's end-to-end checks as a plain user: no root, no sudo, the bundle
# installed into that user's ~/.vst3 (and the VST2 link into ~/.vst), the data root (/opt) read
# only. Afterwards every file written in the user's home lies in the user's XDG folders (data,
# configuration, cache), the plug-in folders the install made, or the checks' own work folders;
# the installed bundle holds exactly what was installed (the plug-in wrote nothing into it).
# Run as root it makes the user "qnxplain" (useradd) when missing and runs itself as that user,
# with a fresh home of its own for the run inside the user's home;
# run by anybody else it is skipped (exit 77).
# Usage: plain_user.sh <source folder> <build folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
user=qnxplain

if [ "${QNX_PLAIN_USER_RUN:-}" != 1 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "plain_user: not root: no user can be made for the check: skipped"
    exit 77
  fi
  if ! id "$user" > /dev/null 2>&1; then
    command -v useradd > /dev/null || { echo "plain_user: no useradd: skipped"; exit 77; }
    useradd -m -s /bin/bash "$user"
  fi
  home=$(getent passwd "$user" | cut -d: -f6)
  [ -d "$home" ] || fail "the user $user has no home"
  # The user reaches the sources and the build (read only) through their folders.
  for d in "$source" "$build"; do
    runuser -u "$user" -- test -r "$d" -a -x "$d" || fail "the user $user cannot read $d"
  done
  # Each run starts afresh in a home of its own inside the user's (several checkouts may run this
  # check at once); what earlier runs left there goes.
  find "$home" -maxdepth 1 -name 'run.*' -mmin +120 -exec rm -rf {} +
  run=$(runuser -u "$user" -- mktemp -d "$home/run.XXXXXX")
  status=0
  runuser -u "$user" -- env -i HOME="$run" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 QNX_PLAIN_USER_RUN=1 QUARTONYX_NO_WELCOME="${QUARTONYX_NO_WELCOME:-}" \
    XDG_CONFIG_DIRS="${XDG_CONFIG_DIRS:-/etc/xdg}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    bash "$0" "$source" "$build" || status=$?
  rm -rf "$run"
  exit $status
fi

# As the plain user, from here on.
[ "$(id -u)" != 0 ] || fail "still root"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME QUARTONYX_DATA_ROOT DISPLAY
[ ! -w /opt ] || fail "the data root /opt is writable by $USER"
cd "$HOME"
checks="$HOME/checks"
mkdir -p "$checks"
start="$checks/.start"
touch "$start"
sleep 1 # later files are newer than the mark by the second

tests="$source/tools/tests"
host="$build/tools/qnx-testhost"
installed="$HOME/.vst3/Quartonyx Connect.vst3"
# The main job's install step into the user's own home.
QNX_MAIN_JOB_HOME="$HOME" bash "$tests/product/main_job.sh" "$source/scripts/install.sh" "$build" "$checks/main-job" \
  > "$checks/main-job.txt" 2>&1 || { tail -30 "$checks/main-job.txt"; fail "the main job failed"; }
[ -f "$installed/Contents/x86_64-linux/Quartonyx Connect.so" ] || fail "nothing in ~/.vst3"
[ -L "$HOME/.vst/Quartonyx Connect.so" ] || fail "no VST2 link in ~/.vst"
# The library's checks on the installed bundle (each keeps its library in its own data folder).
bash "$tests/lib/own_display.sh" bash "$tests/library/library_first_start.sh" "$host" "$installed" "$checks/library-first-start" \
  > "$checks/library-first-start.txt" 2>&1 || { tail -30 "$checks/library-first-start.txt"; fail "library_first_start failed"; }
bash "$tests/lib/own_display.sh" bash "$tests/library/library_page.sh" "$host" "$installed" "$checks/library-page" \
  > "$checks/library-page.txt" 2>&1 || { tail -30 "$checks/library-page.txt"; fail "library_page failed"; }

# Where the files went.
outside=$(find "$HOME" -newer "$start" \( -type f -o -type l \) \
  -not -path "$HOME/.local/share/*" -not -path "$HOME/.config/*" -not -path "$HOME/.cache/*" \
  -not -path "$HOME/.vst3/*" -not -path "$HOME/.vst/*" -not -path "$checks/*" -print)
[ -z "$outside" ] || fail "files written outside the user's XDG folders: $outside"
written=$(diff -rq "$build/bundles/Quartonyx Connect.vst3" "$installed" || true)
[ -z "$written" ] || fail "the installed bundle changed: $written"
echo "plain_user: the main job and the library checks ran as $USER; every file went to the user's folders"
