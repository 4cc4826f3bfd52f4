# Sourced by with_simulator.sh and with_keyboard.sh.

# stand_in_folder <prefix>: $work, a fresh folder (mode 0700) in TMPDIR, and traps so that every way
# out, a signal to the process group included (the command and the stand-in end with it), stops the
# stand-in ($pid), calls the wrapper's report_stand_in (which reads $status) and removes the folder.
stand_in_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX") || exit 1
  chmod 700 "$work"
  pid=
  status=1
  trap finish_stand_in EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
finish_stand_in() {
  trap - EXIT
  if [ -n "$pid" ]; then
    kill "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
  fi
  report_stand_in
  rm -rf "$work"
}

# Starts a stand-in program in the background and waits until it says "ready" on its output (up to
# 10 s). On failure it prints that output and exits 1; else $pid is the stand-in's process.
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
  exit 1
}
