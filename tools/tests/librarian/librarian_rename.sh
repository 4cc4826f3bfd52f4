#!/usr/bin/env bash
# Renaming a project in the editor's librarian keeps it whole (run under with_simulator.sh): a
# new project gets bank 1 on its page 2 by a page-button drop, the project list's menu renames it
# "Renamed Proj"; the project file under the new name still holds the eight slots of page 2 and
# the eight pages, the old folder is gone, and a new host on the same home shows page 2 filled.
# Usage: librarian_rename.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# The simulator's bank 1 holds presets in its first eight slots. The header's project name
# (696, 52, 200, 22) changes with the open project's name; the rename popup's field holds the
# keyboard as the popup shows: its name is selected and typed over at once.
old="$(project_file "$work/data" "New Project")"
new="$(project_file "$work/data" "Renamed Proj")"
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" "${bank1_filled[@]}" \
  "${librarian_open[@]}" expect-pixel $(memory_pin 0 7)=3A404B \
  "${new_project_with_bank1_on_page2[@]}" expect-file-line "$old" '"uuid"' \
  click 936,62 "${list_shown[@]}" \
  menu-item "Rename Project" click 1150,129 "${popup_shown[@]}" key ctrl+a type "Renamed Proj" \
  mark-screen key return "${popup_gone[@]}" expect-changed 696,52,200,22 editor renamed.png close-editor
[ -s "$new" ] || fail "no project file $new"
[ ! -e "$(dirname "$old")" ] || fail "the folder of the old name is still there"
entries=$(project_entries "$new")
[ "$entries" -ge 8 ] || fail "the renamed project holds $entries slots: $(cat "$new")"
grep -q '"name":"Page 8"' "$new" || fail "the renamed project lost its pages: $(cat "$new")"
# A new host on the same home: the project (the only one) opened from the projects list, page 2.
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" "${librarian_open[@]}" \
  mark-screen click 700,819 expect-changed 696,52,200,22 click 712,94 \
  expect-pixel $(project_pin 0 0)=3A404B expect-pixel $(project_pin 0 7)=3A404B editor reopened.png \
  close-editor
echo "librarian_rename: the renamed project keeps its $entries slots and its pages"
