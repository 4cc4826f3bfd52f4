#!/usr/bin/env bash
# Measures the cold build as CI meets it on a new machine: a fresh clone of the committed tree, a
# fresh build folder and an empty compiler cache, built with the given number of jobs (pinned to
# that many processors when the machine has more), then every test with as many jobs.
# Prints the build and test times, the sum of the build's step times (that sum divided by the
# jobs is what a quiet machine of that many processors takes when nothing else runs on the pinned
# processors; other work there lengthens the steps too), the 20 slowest compile and link steps and
# the 10 slowest tests. With QNX_BUILD_TIME_KEEP=<folder>
# the build's and the tests' logs and the build's .ninja_log are kept there.
# usage: build-time.sh [jobs] [--no-tests]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}
run_tests=1
[ "${2:-}" = "--no-tests" ] && run_tests=0

work=$(mktemp -d "${TMPDIR:-/tmp}/qnx-build-time.XXXXXX")
# The tests that run the product as another user (product.plain_user, product.console_users) read
# the clone and the build through it: mktemp makes it private.
chmod 755 "$work"
keep=${QNX_BUILD_TIME_KEEP:-}
finish() {
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp -f "$work/build.log" "$work/test.log" "$work/build/.ninja_log" "$keep/" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
git clone -q "$here" "$work/src"
export CCACHE_DIR="$work/ccache"    # empty: every unit is compiled
export QNX_BUILD_DIR="$work/build" QNX_JOBS="$jobs"

# Pinned to the first processors this script may use (a caller's taskset keeps its range), not to
# processor 0 onwards, which may belong to other work.
pin=()
if [ "$jobs" -lt "$(nproc)" ] && command -v taskset > /dev/null; then
  allowed=()
  IFS=, read -ra ranges <<< "$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
  for r in "${ranges[@]}"; do
    allowed+=($(seq "${r%-*}" "${r#*-}"))
  done
  cpus=$(IFS=,; echo "${allowed[*]:0:$jobs}")
  pin=(taskset -c "$cpus")
  echo "pinned to processors $cpus"
fi

start=$(date +%s)
"${pin[@]}" bash "$work/src/scripts/build.sh" > "$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
built=$(( $(date +%s) - start ))
echo "jobs: $jobs ($(nproc) processors here)"
echo "steps: $(grep -c '^\[' "$work/build.log" || true)"
echo "warnings: $(grep -c 'warning:' "$work/build.log" || true)"
echo "cold build: $(( built / 60 )) min $(( built % 60 )) s"
awk -F'\t' 'NR > 1 { t[$4] = ($2 - $1) / 1000 } END { for (o in t) s += t[o]; printf "step time: %d s (%d s per job)\n", s, s / '"$jobs"' }' \
  "$QNX_BUILD_DIR/.ninja_log"
echo "slowest steps (s):"
# .ninja_log: start ms, end ms, mtime, output, hash; the last line of an output wins.
awk -F'\t' 'NR > 1 { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%7.1f  %s\n", t[o], o }' \
  "$QNX_BUILD_DIR/.ninja_log" | sort -rn | sed -n 1,20p

if [ "$run_tests" = 1 ]; then
  start=$(date +%s)
  status=0
  # Mesa keeps its shader cache below the password database's home whatever HOME says: the
  # server's and the tests' go to the run's folder, as in scripts/test.sh.
  (cd "$QNX_BUILD_DIR" && MESA_SHADER_CACHE_DIR="$work/mesa_shader_cache" "${pin[@]}" \
     xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' \
     ctest -j "$jobs" --timeout 600 --output-on-failure > "$work/test.log" 2>&1) || status=$?
  tested=$(( $(date +%s) - start ))
  # (head ends its pipe early: the script goes on to its own report, whatever grep says of it.)
  [ "$status" = 0 ] || { grep -B2 -A12 "Failure$" "$work/test.log" | head -60 || true; grep -A20 "The following tests FAILED" "$work/test.log" || true; }
  echo "tests: $(( tested / 60 )) min $(( tested % 60 )) s ($(grep -E 'tests passed|tests failed' "$work/test.log"))"
  echo "slowest tests (s):"
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$work/test.log" | sort -rn | sed -n 1,10p
  echo "total: $(( (built + tested) / 60 )) min $(( (built + tested) % 60 )) s"
  exit "$status"
fi
