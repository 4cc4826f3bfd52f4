#!/bin/bash
# The wrappers the checks run under (with_simulator.sh, with_keyboard.sh, own_home.sh) leave no
# folder behind, however the run ends: the command succeeds, fails, or the whole process group is
# sent SIGTERM (as ctest or a user's kill does) while the command runs. Each run counts the
# wrappers' folders (qnx-sim.*, qnx-kbd.*, qnx-home.*) in a temporary folder of its own before,
# while the command runs (they are there) and after. A SIGTERM once left the simulator's and the
# keyboard's folders in /tmp, ports, sockets and logs included.
# Arguments: simulator, controllers.prefmidi.xml, keyboard simulator.
set -euo pipefail
simulator=$1
controllers=$2
keyboard=$3
lib=$(cd "$(dirname "$0")/../lib" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wrappers.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

count() {
  find "$scratch/tmp" -maxdepth 1 \( -name 'qnx-sim.*' -o -name 'qnx-kbd.*' -o -name 'qnx-home.*' \) | wc -l
}

# run_case <name> <how it ends: 0, 3 or term> <wrappers...>: runs the wrappers around a command
# that marks that it runs, then ends as told (term: it waits until the group's SIGTERM).
run_case() {
  local name=$1 ending=$2
  shift 2
  rm -rf "$scratch/tmp" "$scratch/running" "$scratch/during"
  mkdir "$scratch/tmp"
  local before during after status=0 pid
  before=$(count)
  # The command counts the folders itself while it runs (a command that ends at once leaves no
  # time to count them from here).
  local body="find '$scratch/tmp' -maxdepth 1 -name 'qnx-*' | wc -l > '$scratch/during'; touch '$scratch/running'; "
  case $ending in
    term) body+="sleep 120" ;;
    *) body+="exit $ending" ;;
  esac
  TMPDIR="$scratch/tmp" setsid "$@" bash -c "$body" > "$scratch/$name.out" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    [ -e "$scratch/running" ] && break
    sleep 0.05
  done
  if [ ! -e "$scratch/running" ]; then
    echo "$name: the command did not start within 30 s" >&2
    cat "$scratch/$name.out" >&2
    kill -TERM -- "-$pid" 2> /dev/null || true
    failures=$((failures + 1))
    wait "$pid" || true
    return
  fi
  during=$(cat "$scratch/during")
  [ "$ending" = term ] && kill -TERM -- "-$pid"
  wait "$pid" || status=$?
  after=$(count)
  local expected=$ending
  [ "$ending" = term ] && expected=143
  if [ "$before" -ne 0 ] || [ "$during" -eq 0 ] || [ "$after" -ne 0 ] || [ "$status" -ne "$expected" ]; then
    echo "$name: folders before $before, while running $during, after $after; status $status (expected $expected)" >&2
    find "$scratch/tmp" -maxdepth 1 >&2
    cat "$scratch/$name.out" >&2
    failures=$((failures + 1))
  fi
}

sim=(bash "$lib/with_simulator.sh" "$simulator" "$controllers" --)
kbd=(bash "$lib/with_keyboard.sh" "$keyboard" Clavix --)
home=(bash "$lib/own_home.sh")
for ending in 0 3 term; do
  run_case "simulator-keyboard-$ending" "$ending" "${sim[@]}" "${kbd[@]}"
  run_case "home-simulator-$ending" "$ending" "${home[@]}" "${sim[@]}"
done
[ $failures -eq 0 ] || { echo "wrappers_leave_nothing: $failures run(s) left folders behind" >&2; exit 1; }
echo "wrappers_leave_nothing: no folder left after success, failure or SIGTERM"
