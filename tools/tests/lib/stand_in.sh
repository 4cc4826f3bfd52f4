# Sourced by with_simulator.sh and with_keyboard.sh, with $work set: starts a stand-in program in
# the background and waits until it says "ready" on its output (up to 10 s). On failure it prints
# that output, removes $work and exits 1; else $pid is the stand-in's process.
# usage: start_stand_in <what> <output file> <program> [args...]
start_stand_in() {
  local what=$1 out=$2
  shift 2
  "$@" > "$out" 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    grep -q '^ready' "$out" 2> /dev/null && return 0
    sleep 0.05
  done
  grep -q '^ready' "$out" && return 0
  echo "the $what did not start:" >&2
  cat "$out" >&2
  kill "$pid" 2> /dev/null
  rm -rf "$work"
  exit 1
}
