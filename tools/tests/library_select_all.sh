#!/usr/bin/env bash
# Ctrl+A in the library page's list selects every row, end to end: a click on the first of the
# 14 factory presets selects it (its row on the selection colour 4A505C; row k of the view is
# centred at y = 387 + 24k), Ctrl+A selects the second and the last row too, and Up then leaves
# one row selected (the second row back on the browser's background 262A31).
# Usage: library_select_all.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/e2e_start.sh"
. "$(dirname "$0")/library_seed.sh" "$@"
mkdir -p "$work"
cd "$work"
selected=4A505C
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$host" "$bundle" \
  click 644,20 expect-pixel 500,$((397 + 24 * 12))=393E44 \
  click 100,387 expect-pixel 700,387=$selected expect-pixel-now 700,411=262A31 \
  key ctrl+a expect-pixel 700,411=$selected expect-pixel 700,$((387 + 24 * 13))=$selected editor all.png \
  key Up expect-pixel 700,411=262A31 editor one.png \
  > select-all.out 2>&1 || { cat select-all.out >&2; fail "failed"; }
echo "library_select_all: Ctrl+A selects every row of the list"
