#!/usr/bin/env bash
# Copies the screenshots the end-to-end checks wrote (run the tests first) into docs/screenshots/
# at half size with a small palette, for the README. Needs ImageMagick (Debian: imagemagick).
# Usage: scripts/readme-screenshots.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out="$here/docs/screenshots"
mkdir -p "$out"
shot() { # source under the build folder, name in docs/screenshots
  [ -f "$build/$1" ] || { echo "readme-screenshots: no $build/$1 (run the tests first)" >&2; exit 1; }
  convert "$build/$1" -resize 50% -colors 64 -strip "PNG8:$out/$2"
}
shot tools/editor-work/panel/panel-connected.png panel.png
shot tools/library-page/library-page.png library.png
shot tools/synth-work/librarian-page/librarian-loaded.png librarian.png
ls -l "$out"
