#!/usr/bin/env bash
# Builds (like test.sh) and runs every benchmark program of bench/, each with a home of its own and
# on a virtual X display, and writes the tables of all their figures to $build/bench-results.md
# (each program's own output and JSON beside it, in $build/bench-results/). Every row runs
# QNX_BENCH_REPETITIONS times (3 unless told), the repetitions of a program's rows interleaved in a
# random order, and the table gives each row's min / median / max over them; the ratios a folder's
# file `ratios` names (the product beside its peer) are taken repetition by repetition, with their
# min / median / max (scripts/bench-summary.py). A program whose folder holds a file `runs` is run
# once per line of it, with that line's arguments, after the repetitions' (so that a line may ask
# for more), and with the variables its leading NAME=value words set (a line starting with # is a
# comment; a row that other rows of its process would change, a peak of memory, gets a line
# of its own: a process of its own). A program that fails or
# reports an error is marked in the table and makes the script exit non-zero.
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
repetitions=${QNX_BENCH_REPETITIONS:-3}
manifest=$out/manifest.tsv
: > "$manifest"
failures=()
status=0
# Every program of bench/ (one a folder; a name may hold blanks: "Standalone Korvane").
programs=()
while IFS= read -r -d '' program; do programs+=("$program"); done \
  < <(find "$build/bench" -mindepth 2 -maxdepth 2 -type f -executable -print0 | sort -z)
started=$(date +%s)
for program in "${programs[@]}"; do
  name=$(basename "$program")
  [[ $name =~ $filter ]] || continue
  folder=$(basename "$(dirname "$program")")
  text=$out/$name.txt
  start=$(date +%s)
  runs=()
  runs_file="$here/bench/$folder/runs"
  if [ -f "$runs_file" ]; then
    while IFS= read -r line; do [[ -n $line && $line != \#* ]] && runs+=("$line"); done < "$runs_file"
  else
    runs=("")
  fi
  : > "$text"
  : > "$out/$name.log"
  number=0
  for run in "${runs[@]}"; do
    number=$((number + 1))
    read -r -a words <<< "$run"
    variables=()
    arguments=()
    for word in "${words[@]}"; do
      if [ "${#arguments[@]}" = 0 ] && [[ $word =~ ^[A-Z_][A-Z0-9_]*= ]]; then
        variables+=("$word")
      else
        arguments+=("$word")
      fi
    done
    json=$out/$name.$number.json
    rm -f "$json"
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$number" "$folder" "$run" "$json" >> "$manifest"
    echo "== run $number: ${run:-(default arguments)}" >> "$text"
    if ! bash "$here/tools/tests/lib/own_home.sh" env "${variables[@]}" \
        xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' "$program" --benchmark_color=false \
        --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
        "${arguments[@]}" --benchmark_out="$json" --benchmark_out_format=json >> "$text" 2>> "$out/$name.log"; then
      failures+=("| $name | $number | (the program failed with '$run': see $out/$name.log) | | | | |")
      status=1
    fi
  done
  echo "bench: $name $(( $(date +%s) - start )) s" >&2
done
python3 "$here/scripts/bench-summary.py" "$here/bench" "$manifest" > "$table" || status=1
[ "${#failures[@]}" = 0 ] || printf '%s\n' "${failures[@]}" >> "$table"
{
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo '?'), $(basename "$build")" \
    "($(grep -m1 CMAKE_BUILD_TYPE: "$build/CMakeCache.txt" | cut -d= -f2)), $repetitions repetitions," \
    "processors $(taskset -cp $$ | sed 's/.*: //'), load at the end $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$(( $(date +%s) - started )) s"
} >> "$table"
cat "$table"
echo "bench: table in $table" >&2
exit $status
