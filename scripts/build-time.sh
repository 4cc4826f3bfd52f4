#!/usr/bin/env bash
# Measures the cold build as CI meets it on a new machine: a fresh clone of the committed tree, a
# fresh build folder and an empty compiler cache, built with the given number of jobs (pinned to
# that many processors when the machine has more), then every test with as many jobs.
# Prints the build and test times and the 20 slowest compile and link steps.
# usage: build-time.sh [jobs] [--no-tests]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
run_tests=1
[ "${2:-}" = "--no-tests" ] && run_tests=0

work=$(mktemp -d "${TMPDIR:-/tmp}/qnx-build-time.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q "$here" "$work/src"
export CCACHE_DIR="$work/ccache"    # empty: every unit is compiled
export QNX_BUILD_DIR="$work/build" QNX_JOBS="$jobs"

pin=()
if [ "$jobs" -lt "$(nproc)" ] && command -v taskset > /dev/null; then
  pin=(taskset -c "0-$(( jobs - 1 ))")
fi

start=$(date +%s)
"${pin[@]}" bash "$work/src/scripts/build.sh" > "$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
built=$(( $(date +%s) - start ))
echo "jobs: $jobs ($(nproc) processors here)"
echo "steps: $(grep -c '^\[' "$work/build.log" || true)"
echo "warnings: $(grep -c 'warning:' "$work/build.log" || true)"
echo "cold build: $(( built / 60 )) min $(( built % 60 )) s"
echo "slowest steps (s):"
# .ninja_log: start ms, end ms, mtime, output, hash; the last line of an output wins.
awk -F'\t' 'NR > 1 { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%7.1f  %s\n", t[o], o }' \
  "$QNX_BUILD_DIR/.ninja_log" | sort -rn | head -20

if [ "$run_tests" = 1 ]; then
  start=$(date +%s)
  status=0
  (cd "$QNX_BUILD_DIR" && "${pin[@]}" xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' \
     ctest -j "$jobs" --timeout 600 --output-on-failure > "$work/test.log" 2>&1) || status=$?
  tested=$(( $(date +%s) - start ))
  [ "$status" = 0 ] || { grep -B2 -A12 "Failure$" "$work/test.log" | head -60; grep -A20 "The following tests FAILED" "$work/test.log"; }
  echo "tests: $(( tested / 60 )) min $(( tested % 60 )) s ($(grep -E 'tests passed|tests failed' "$work/test.log"))"
  echo "total: $(( (built + tested) / 60 )) min $(( (built + tested) % 60 )) s"
  exit "$status"
fi
