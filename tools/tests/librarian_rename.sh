#!/usr/bin/env bash
# Renaming a project in the editor's librarian keeps it whole (run under with_simulator.sh): a
# new project gets bank 1 on its page 2 by a page-button drop, the project list's menu renames it
# "Renamed Proj"; the project file under the new name still holds the eight slots of page 2 and
# the eight pages, the old folder is gone, and a new host on the same home shows page 2 filled.
# Usage: librarian_rename.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/librarian_helpers.sh"
e2e_start "$@"
# The simulator's bank 1 holds presets in its first eight slots.
XDG_DATA_HOME="$work/data" "$host" "$bundle" wait 3000 "${bank1_filled[@]}" \
  "${librarian_open[@]}" "${new_project_with_bank1_on_page2[@]}" \
  click 936,62 wait 1500 \
  menu-item "Rename Project" click 1150,129 wait 800 key ctrl+a type "Renamed Proj" key return wait 2000 \
  editor renamed.png close-editor
old="$(project_file "$work/data" "New Project")"
new="$(project_file "$work/data" "Renamed Proj")"
[ -s "$new" ] || fail "no project file $new"
[ ! -e "$(dirname "$old")" ] || fail "the folder of the old name is still there"
entries=$(project_entries "$new")
[ "$entries" -ge 8 ] || fail "the renamed project holds $entries slots: $(cat "$new")"
grep -q '"name":"Page 8"' "$new" || fail "the renamed project lost its pages: $(cat "$new")"
# A new host on the same home: the project (the only one) opened from the projects list, page 2.
XDG_DATA_HOME="$work/data" "$host" "$bundle" wait 3000 "${librarian_open[@]}" \
  click 700,819 wait 1500 click 712,94 wait 1500 editor reopened.png \
  expect-pixel $(project_pin 0 0)=3A404B expect-pixel $(project_pin 0 7)=3A404B \
  close-editor
echo "librarian_rename: the renamed project keeps its $entries slots and its pages"
