#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs the main job: builds every deliverable
# that exists and installs it (the VST3 bundle into ~/.vst3, the processor library beside it).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" = 0 ]; then bash "$here/scripts/setup.sh"; fi
QNX_BUILD_BENCH=OFF bash "$here/scripts/build.sh"
build=${QNX_BUILD_DIR:-$here/build}
if [ -x "$here/scripts/install.sh" ]; then
  bash "$here/scripts/install.sh" "$build"
fi
echo "run: built into $build"
