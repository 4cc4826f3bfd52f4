#!/usr/bin/env bash
# Builds (like test.sh) and runs every benchmark program of bench/ with its default arguments, each
# with a home of its own and on a virtual X display, and writes one table of all their figures:
# $build/bench-results.md (and each program's own output beside it). A program whose folder holds a
# file `runs` is run once per line of it, with that line's arguments (its comparisons that one short
# run cannot tell apart run repeated there). A program that fails or reports an error is marked in
# the table and makes the script exit non-zero.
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
# Every program of bench/ (one a folder; a name may hold blanks: "Standalone Korvane").
programs=()
while IFS= read -r -d '' program; do programs+=("$program"); done \
  < <(find "$build/bench" -mindepth 2 -maxdepth 2 -type f -executable -print0 | sort -z)
for program in "${programs[@]}"; do
  name=$(basename "$program")
  [[ $name =~ $filter ]] || continue
  text=$out/$name.txt
  start=$(date +%s)
  runs=()
  runs_file="$here/bench/$(basename "$(dirname "$program")")/runs"
  if [ -f "$runs_file" ]; then
    while IFS= read -r line; do [ -n "$line" ] && runs+=("$line"); done < "$runs_file"
  else
    runs=("")
  fi
  : > "$text"
  : > "$out/$name.log"
  for run in "${runs[@]}"; do
    read -r -a arguments <<< "$run"
    if ! bash "$here/tools/tests/own_home.sh" xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' \
        "$program" --benchmark_color=false "${arguments[@]}" >> "$text" 2>> "$out/$name.log"; then
      echo "| $name | (the program failed with '$run': see $out/$name.log) | | | | exit |" >> "$table"
      status=1
    fi
  done
  # The console table: name, time and unit, CPU time and unit, iterations, counters; or a name
  # followed by "ERROR OCCURRED: '...'".
  awk -v program="$name" '
    /^-+$/ { rows = 1; next }
    !rows || NF < 2 { next }
    $2 == "ERROR" { failed = 1; msg = $0; sub(/^[^ ]+ +/, "", msg)
                    printf "| %s | %s | | | | %s |\n", program, $1, msg; next }
    NF >= 6 { note = ""; for (i = 7; i <= NF; ++i) note = note (i > 7 ? " " : "") $i
              printf "| %s | %s | %s %s | %s %s | %s | %s |\n", program, $1, $2, $3, $4, $5, $6, note }
    END { exit failed }' "$text" >> "$table" || status=1
  echo "bench: $name $(( $(date +%s) - start )) s" >&2
done
cat "$table"
echo "bench: table in $table" >&2
exit $status
