#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and runs every test (ctest).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup-as-root.sh"
bash "$here/scripts/build.sh"
build=${QNX_BUILD_DIR:-$here/build}
cd "$build"
# GUI tests need a display; run them all under one virtual X server.
start=$(date +%s)
status=0
xvfb-run -a -s '-screen 0 1280x1024x24' \
  ctest --output-on-failure -j "${QNX_JOBS:-$(nproc)}" --timeout 600 "$@" || status=$?
echo "tests: $(( $(date +%s) - start )) s"
exit $status
