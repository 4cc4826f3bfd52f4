# Sourced by the library's end-to-end checks with their arguments (test host, bundle, work
# folder): sets $host, $bundle and $work, starts the work folder afresh and sets $factory (the
# factory library's instrument folder), $presets (the presets root of the check's data folder) and
# $user (the user's library folder); seeds user presets from a factory preset.
host=$1
bundle=$2
work=$3
factory="$(dirname "${BASH_SOURCE[0]}")/../../../resources/library/Quartonyx Connect"
rm -rf "$work"
presets="$work/data/Korvane/Presets"
user="$presets/Quartonyx Connect/User"

# A user preset: a copy of a factory preset with its own name, bank and cutoff (its current value
# and both morph layers, so that a load keeps it).
seed() { # name bank cutoff
  mkdir -p "$user/$2"
  sed -e "s|9 Acid Line 11 Factory 3.0|${#1} $1 ${#2} $2|" -e "s|\(Ladder_Cutoff\(_[AB]\)\{0,1\}\) 0.40000001|\1 $3|g" \
    "$factory/Factory/Factory 3.0/Acid Line" > "$user/$2/$1"
}

# A factory preset of a bank an older release left in the factory folder ("Factory", one of the
# legacy banks the browser lists only on request).
seed_legacy() { # name
  mkdir -p "$presets/Quartonyx Connect/Factory/Factory"
  sed -e "s|9 Acid Line 11 Factory 3.0|${#1} $1 7 Factory|" "$factory/Factory/Factory 3.0/Acid Line" \
    > "$presets/Quartonyx Connect/Factory/Factory/$1"
}

# A copy of the bundle that logs into the work folder: sets $copy (the copy) and $log (its log,
# written afresh by each host), which says when the library is ready ("The preset library is ready").
logging_bundle() { # bundle
  logging_copy "$1" "database notice"
}

# How many notices of the log (a file) the editor told whose text matches the pattern.
told() { # log pattern
  local n
  n=$(grep -c "The editor tells the user: .*$2" "$1" 2> /dev/null) || true
  echo "${n:-0}"
}

# Host A ran in the foreground (its status in a_status) beside host B (pid b_pid), which waits for
# a-done.txt: tells B when A failed, waits for B, and succeeds when both ended well; otherwise
# prints what each printed (a.out, b.out) and the end of its log where log_a / log_b name one.
hosts_ended_well() {
  local b_status=0 side l
  [ "$a_status" -eq 0 ] || echo 1 > a-done.txt
  wait "$b_pid" || b_status=$?
  [ "$a_status" -eq 0 ] && [ "$b_status" -eq 0 ] && return 0
  for side in a b; do
    echo "--- host ${side^^}" >&2
    cat "$side.out" >&2 || true
    l="log_$side"
    if [ -n "${!l:-}" ]; then
      echo "--- log of host ${side^^}" >&2
      tail -n 40 "${!l}" >&2 || true
    fi
  done
  return 1
}
