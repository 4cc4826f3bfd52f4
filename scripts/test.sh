#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds, and runs every test (ctest).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup-as-root.sh"
bash "$here/scripts/build.sh"
build=${QNX_BUILD_DIR:-$here/build}
cd "$build"
# Every test runs with a home of its own (tools/tests/lib/own_home.sh): the places of the real home
# that the product and its tests could write are compared before and after the run.
guard="$here/scripts/home_guard.sh"
home_before=$(mktemp "${TMPDIR:-/tmp}/qnx-home-before.XXXXXX")
bash "$guard" snapshot > "$home_before"
if [ "${QNX_BUILD_TYPE:-Test}" = Sanitize ]; then
  # Stop at the first finding with its stack. Leaks are not checked: the toolkit's and the
  # singletons' process-wide objects are released by the process's end, on purpose. The
  # suppressions name faults inside system libraries only, each with its reason.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0:suppressions=$here/scripts/sanitize-asan.supp}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
if [ "${QNX_BUILD_TYPE:-Test}" = Thread ]; then
  # Every race is reported and fails its program (exit code 66); the suppressions name faults
  # inside JUCE and the system libraries only, each with its reason.
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$here/scripts/sanitize-tsan.supp}
fi
# GUI tests need a display; run them all under one virtual X server. Mesa keeps its shader cache
# below the password database's home whatever HOME says, so the server's and the tests' go to a
# folder of the run, shared by the tests and gone at its end.
start=$(date +%s)
status=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qnx-tests.XXXXXX")
MESA_SHADER_CACHE_DIR="$scratch/mesa_shader_cache" xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' \
  ctest --output-on-failure -j "${QNX_JOBS:-$(nproc)}" --timeout 600 "$@" || status=$?
rm -rf "$scratch"
echo "tests: $(( $(date +%s) - start )) s"
bash "$guard" compare "$home_before" "$build/Testing/Temporary/LastTest.log" || status=1
rm -f "$home_before"
exit $status
