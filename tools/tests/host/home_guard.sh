#!/usr/bin/env bash
# The test command's real-home guard (scripts/home_guard.sh), both ways, in a home made for it:
# what other programs write during a run (a desktop's caches, a shell's history) passes; a file a
# test writes in the product's folders fails the run, named with the test that ran then.
# Usage: home_guard.sh <guard script> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
guard=$1
work=$2
rm -rf "$work"
mkdir -p "$work/home/.config/Quartonyx Connect" "$work/home/.cache/dconf" "$work/home/.vst3"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
echo '<rootnode/>' > "$HOME/.config/Quartonyx Connect/plugin.pref.xml"
bash "$guard" snapshot > "$work/before"
grep -q 'plugin.pref.xml' "$work/before" || fail "the product's configuration is not watched"

# Other programs at work during the run.
echo user > "$HOME/.cache/dconf/user"
mkdir -p "$HOME/.cache/openbox"
echo log > "$HOME/.cache/openbox/openbox.log"
echo ls >> "$HOME/.bash_history"
bash "$guard" compare "$work/before" > "$work/others.txt" 2>&1 || { cat "$work/others.txt"; fail "other programs' files failed the run"; }

# A test that writes the real home: ctest's log says which tests ran in that minute.
now=$(date -u '+%b %d %H:%M UTC')
printf '"product.careless" start time: %s\n"product.careless" end time: %s\n' "$now" "$now" > "$work/LastTest.log"
echo '<rootnode changed="1"/>' > "$HOME/.config/Quartonyx Connect/plugin.pref.xml"
mkdir -p "$HOME/.vst3/Quartonyx Connect.vst3"
status=0
bash "$guard" compare "$work/before" "$work/LastTest.log" > "$work/test.txt" 2>&1 || status=$?
cat "$work/test.txt"
[ "$status" = 1 ] || fail "a test writing the real home ended the guard with $status, not 1"
grep -q "changed: $HOME/.config/Quartonyx Connect/plugin.pref.xml (running then: product.careless)" "$work/test.txt" \
  || fail "the changed file or its test is not named"
grep -q "added:   $HOME/.vst3/Quartonyx Connect.vst3" "$work/test.txt" || fail "the added bundle is not named"
echo "home_guard: other programs' writes pass; a test's write fails the run, named with its test"
