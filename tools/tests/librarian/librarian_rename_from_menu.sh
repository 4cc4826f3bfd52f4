#!/usr/bin/env bash
# Renaming a project from the right-click menu of the projects list, as a user does it (run under
# with_simulator.sh): a new project's entry in the list (878, 819) is right-clicked, "Rename" is
# clicked in the menu that shows below it (660, 842), and the new name is typed and confirmed at
# once, without a click in the field: the field holds the keyboard from the moment the popup
# shows, after the menu's window has given the keyboard back. The toolkit's menus take no click in
# their first quarter second: click-in-menu clicks again until the menu has closed. The header's
# project name (696, 52, 200, 22) changes and the project's file is under the new name.
# Usage: librarian_rename_from_menu.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/librarian_helpers.sh"
e2e_start "$@"
new="$(project_file "$work/data" "Menu Renamed")"
XDG_DATA_HOME="$work/data" "$host" "$bundle" "${synth_ready[@]}" "${librarian_open[@]}" "${new_project[@]}" \
  right-drag 878,819 0,0 click-in-menu 660,842 "${popup_shown[@]}" expect-no-popup \
  mark-screen key ctrl+a type "Menu Renamed" key return "${popup_gone[@]}" expect-changed 696,52,200,22 \
  expect-file-line "$new" '"name":"Page 8"' editor renamed.png close-editor
echo "librarian_rename_from_menu: the keys typed at once named the project"
