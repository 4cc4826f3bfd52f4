# Sourced by the end-to-end scripts: the start they share. The script gets a fail() that names it
# and ends it (a script may give its own, which says more).
e2e_script=$(basename "$0" .sh)
fail() { echo "$e2e_script: $*" >&2; exit 1; }
# fresh_folder <folder>: the folder emptied (made when missing) and entered.
fresh_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1"
}
# e2e_start "$@" (a script's own arguments: test host, bundle, work folder): sets host, bundle and
# work, and starts in the work folder, fresh.
e2e_start() {
  host=$1
  bundle=$2
  work=$3
  fresh_folder "$work"
}
# keep_simulator_log: the simulator's log (with_simulator.sh) copied into the work folder, for
# the run's record; called on the script's exit.
keep_simulator_log() {
  [ -n "${QNX_SIM_LOG:-}" ] && cp "$QNX_SIM_LOG" "$work/simulator.log"
}
