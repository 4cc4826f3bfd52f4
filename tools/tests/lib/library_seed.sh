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
