#!/usr/bin/env bash
# Configures and builds the project into build/ (or $QNX_BUILD_DIR) with Ninja and ccache.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QNX_BUILD_DIR:-$here/build}
# pch_defines and time_macros let ccache cache the units that use a precompiled header. The
# precompiled headers and the unity units hold the absolute paths of their checkout and build
# folder (CMake names every source that way), so the cache serves rebuilds in
# the same build folder (a branch switched back, a cleaned tree); another checkout or build folder,
# as CI's fresh clone, compiles afresh: the cold build is what CI meets.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$here}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
# Depend mode: a unit the cache does not hold is compiled once, not preprocessed first to be hashed
# (a third more time per unit on a cold cache).
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${QNX_BUILD_TYPE:-Test} "$@"
fi
start=$(date +%s)
cmake --build "$build" -j "${QNX_JOBS:-$(nproc)}"
echo "build: $(( $(date +%s) - start )) s"
