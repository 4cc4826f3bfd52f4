#!/bin/bash
# Runs a command with a home of its own: HOME, a private runtime folder (XDG_RUNTIME_DIR, mode 0700)
# and TMPDIR point into a fresh folder that goes when the command ends; the other XDG folders are
# unset, so they follow HOME. Tests then never read or write the real user's settings, library or
# console endpoint, nor those of a test running beside them. Mesa finds its shader cache through
# the password database's home rather than HOME: it keeps the folder of the run (scripts/test.sh
# names one) or gets one of its own beside the home, which a test may expect to find empty.
# With QNX_TEST_OWN_DISPLAY=1 the command also runs on an X display of its own (own_display.sh).
# Usage: own_home.sh <command> [argument]...
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/qnx-home.XXXXXX") || exit 1
# The folder goes on every way out, a signal to the process group included.
trap 'rm -rf "$root"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$root/home" "$root/run" "$root/tmp" "$root/mesa"
chmod 700 "$root" "$root/run"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_DESKTOP_DIR XDG_DOWNLOAD_DIR XDG_DOCUMENTS_DIR
export HOME="$root/home" XDG_RUNTIME_DIR="$root/run" TMPDIR="$root/tmp"
export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-$root/mesa}"
if [ "${QNX_TEST_OWN_DISPLAY:-}" = 1 ]; then
  unset QNX_TEST_OWN_DISPLAY
  bash "$(dirname "$0")/own_display.sh" "$@"
else
  "$@"
fi
exit $?
