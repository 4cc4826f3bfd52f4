#!/bin/bash
# Opens a copy of the product bundle whose controller definitions hold an integer attribute that
# is no number: the plug-in opens (without the definitions) and plays.
# Arguments: test host, product bundle, definitions file, work folder.
set -euo pipefail
host="$1"
bundle="$2"
definitions="$3"
work="$4"
copy="$work/damaged-controllers/$(basename "$bundle")"
rm -rf "$work/damaged-controllers"
mkdir -p "$work/damaged-controllers"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
cp "$definitions" "$copy/Contents/Resources/controllers/controllers.prefmidi.xml"
cd "$work"
"$host" "$copy" info set Morph=0.25 expect Morph=0.25 process 1
