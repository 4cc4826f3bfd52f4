#!/usr/bin/env bash
# The project panel's header after its project is deleted (run under with_simulator.sh): before
# any project is open the header shows no name; "New Project" shows its name there; the project
# list's menu "Delete Project" and "Ok" leave the header as it was before any project was open.
# Usage: librarian_delete_header.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
# The header's project name at (696, 52), 200 x 22; the project list's info line at (846, 748).
name=696,52,200,22
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" "${librarian_open[@]}" click 936,62 \
  editor none.png \
  mark-screen "${new_project[@]}" expect-changed $name editor named.png expect-different none.png named.png $name \
  menu-item "Delete Project" click 1150,129 "${popup_shown[@]}" mark-screen click 731,502 "${popup_gone[@]}" \
  expect-changed $name editor deleted.png expect-same none.png deleted.png $name \
  close-editor
[ ! -e "$(dirname "$(project_file "$work/data" "New Project")")" ] || fail "the deleted project's folder is still there"
echo "librarian_delete_header: the header names no project once the open one is deleted"
