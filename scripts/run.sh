#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine and runs the main job: builds every deliverable
# optimised and without debug information (no tests, no benchmarks) into build-release/ (into
# ${XDG_CACHE_HOME:-~/.cache}/Quartonyx/build-release when the checkout is not writable), installs
# it (the VST3 bundle into ~/.vst3, the processor library inside it) and opens it in the test host
# beside the simulated synthesizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# An interrupt ends the run once the step at hand returns (a package tool or the build may take
# Ctrl+C themselves and return as if done); the install step is this process itself (exec), so a
# signal reaches it at once and it ends what it started.
trap 'echo "run: interrupted" >&2; exit 130' INT
trap 'echo "run: stopped" >&2; exit 143' TERM HUP
bash "$here/scripts/setup-as-root.sh"
if [ -z "${QNX_BUILD_DIR:-}" ]; then
  QNX_BUILD_DIR=$here/build-release
  if ! mkdir -p "$QNX_BUILD_DIR" 2> /dev/null || [ ! -w "$QNX_BUILD_DIR" ]; then
    QNX_BUILD_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/Quartonyx/build-release"
    echo "run: $here is not writable: building into $QNX_BUILD_DIR"
  fi
fi
export QNX_BUILD_DIR
QNX_BUILD_TYPE=${QNX_BUILD_TYPE:-Release} bash "$here/scripts/build.sh" -DQNX_BUILD_TESTS=OFF -DQNX_BUILD_BENCH=OFF
echo "run: built into $QNX_BUILD_DIR"
exec bash "$here/scripts/install.sh" "$QNX_BUILD_DIR"
