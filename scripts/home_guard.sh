#!/usr/bin/env bash
# Guards the real home against the tests: every test runs with a home of its own
# (tools/tests/lib/own_home.sh), so nothing of a run may change what the product and its tests could
# write in the real one. Other programs of the machine write their own folders at any time (a
# desktop's caches, a shell's history, a main job beside the run): those are not looked at.
#
#   home_guard.sh snapshot > FILE            the watched places now, one entry a line
#   home_guard.sh compare FILE [CTEST_LOG]   fails (1) naming each entry added, removed or changed
#                                            since, and the tests that ran when it changed
#
# Watched, below $HOME: the product's own configuration, data and cache folders (Korvane,
# Quartonyx), the plug-in folders (~/.vst3, ~/.vst), the toolkit's (JUCE) and Mesa's caches, and
# Ardour's folders.
set -euo pipefail
export LC_ALL=C
watched() {
  local base
  for base in .config .local/share .cache .local/state; do
    [ -d "$HOME/$base" ] || continue
    find "$HOME/$base" -mindepth 1 -maxdepth 1 \( -iname '*korvane*' -o -iname '*quartonyx*' -o -iname 'juce*' \
      -o -iname 'ardour*' -o -name 'mesa_shader_cache*' \) -print
  done
  local plain
  for plain in .vst3 .vst .lv2 .juce; do
    [ -e "$HOME/$plain" ] && echo "$HOME/$plain"
  done
  return 0
}
snapshot() {
  local places
  mapfile -t places < <(watched)
  [ "${#places[@]}" -gt 0 ] || return 0
  find "${places[@]}" -xdev -printf '%p\t%y %s %T@\n' 2> /dev/null | sort -t $'\t' -k1,1 || true
}
# Tests whose run (as ctest's log gives it, to the minute) holds the second given.
tests_at() {
  local when=$1 log=$2
  [ -f "$log" ] || return 0
  local name kind stamp start= names=()
  declare -A seconds=()
  while IFS=$'\t' read -r name kind stamp; do
    [ -n "${seconds[$stamp]:-}" ] || seconds[$stamp]=$(date -d "$stamp" +%s 2> /dev/null || echo 0)
    if [ "$kind" = start ]; then
      start=${seconds[$stamp]}
    elif [ -n "$start" ] && [ "$start" -le "$when" ] && [ "$when" -lt $((${seconds[$stamp]} + 60)) ]; then
      names+=("$name")
    fi
  done < <(sed -nE 's/^"([^"]+)" (start|end) time: (.*)$/\1\t\2\t\3/p' "$log")
  if [ "${#names[@]}" -gt 0 ]; then
    echo " (running then: ${names[*]:0:6}$([ "${#names[@]}" -gt 6 ] && echo " and $((${#names[@]} - 6)) more"))"
  fi
}
compare() {
  local before=$1 log=${2:-} now changes
  now=$(mktemp)
  changes=$(mktemp)
  snapshot > "$now"
  # An entry whose line differs: the path, and which side has it.
  join -t $'\t' -a 1 -a 2 -e '-' -o 0,1.2,2.2 "$before" "$now" | awk -F'\t' '$2 != $3' > "$changes" || true
  rm -f "$now"
  if [ ! -s "$changes" ]; then
    rm -f "$changes"
    return 0
  fi
  echo "home guard: the run changed $(wc -l < "$changes") entries of the real home ($HOME) that the product or its tests write:" >&2
  local path old new count=0 when
  while IFS=$'\t' read -r path old new; do
    count=$((count + 1))
    if [ "$count" -gt 20 ]; then
      echo "  and $(($(wc -l < "$changes") - 20)) more" >&2
      break
    fi
    when=${new##* }
    if [ "$old" = - ]; then
      echo "  added:   $path$(tests_at "${when%.*}" "$log")" >&2
    elif [ "$new" = - ]; then
      echo "  removed: $path" >&2
    else
      echo "  changed: $path$(tests_at "${when%.*}" "$log")" >&2
    fi
  done < "$changes"
  rm -f "$changes"
  return 1
}
case "${1:-}" in
  snapshot) snapshot ;;
  compare) compare "${2:?usage: home_guard.sh compare FILE [CTEST_LOG]}" "${3:-}" ;;
  *) echo "usage: home_guard.sh snapshot | compare FILE [CTEST_LOG]" >&2; exit 2 ;;
esac
