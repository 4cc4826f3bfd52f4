#!/usr/bin/env bash
# Builds (like test.sh) and runs every benchmark program of bench/ with its default arguments, each
# with a home of its own and on a virtual X display, and writes one table of all their figures:
# $build/bench-results.md (and one CSV per program beside it). A program that fails or reports an
# error is marked in the table and makes the script exit non-zero.
# usage: bench.sh [regex of program names]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
filter=${1:-.}
bash "$here/scripts/setup-as-root.sh"
bash "$here/scripts/build.sh"
build=${QNX_BUILD_DIR:-$here/build}
out=$build/bench-results
mkdir -p "$out"
table=$build/bench-results.md
{
  echo "| program | benchmark | real time | CPU time | iterations | note |"
  echo "|---|---|---:|---:|---:|---|"
} > "$table"
status=0
for program in $(find "$build/bench" -mindepth 2 -maxdepth 2 -type f -executable \( -name '*_bench' -o -name 'bench_*' \) | sort); do
  name=$(basename "$program")
  [[ $name =~ $filter ]] || continue
  csv=$out/$name.csv
  start=$(date +%s)
  if ! bash "$here/tools/tests/own_home.sh" xvfb-run -a -s '-screen 0 1280x1024x24' \
      "$program" --benchmark_format=csv > "$csv" 2> "$out/$name.log"; then
    echo "| $name | (the program failed: see $out/$name.log) | | | | exit |" >> "$table"
    status=1
  fi
  # CSV: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,label,
  # error_occurred,error_message[,counters...]
  awk -F, -v program="$name" '
    /^name,/ { header = 1; next }
    header && NF >= 5 {
      name = $1; gsub(/"/, "", name)
      note = ($9 == "true") ? "error: " $10 : ""
      if ($9 == "true") failed = 1
      printf "| %s | %s | %.4g %s | %.4g %s | %s | %s |\n", program, name, $3, $5, $4, $5, $2, note
    }
    END { exit failed }' "$csv" >> "$table" || status=1
  echo "bench: $name $(( $(date +%s) - start )) s" >&2
done
cat "$table"
echo "bench: table in $table" >&2
exit $status
