#!/usr/bin/env bash
# check_block_code.sh <module.so> <page limit> <function>...: the module's block code section
# (basictools/AudioBlockCode.h) starts on a page and spans no more pages than its size needs and
# at most <page limit>, and each named function (a demangled name's start, as nm -C prints it)
# lies inside it; a name given as inlined:<name> is one the block code inlines, which has no copy
# of its own outside the section. A block asks for every line of the section; a function of its
# path left outside (a mark lost, an inline function or template the compiler placed in the usual
# code) is a page the block meets on its own, out of the caches. The rest of the block code (what
# an idle block never enters) lies in a section of its own after it; a name given as rest:<name>
# lies there, out of the lines a block asks for. A name matches a function's lambdas only where it
# names them ("...(unsigned int)::{lambda").
set -euo pipefail
module=$1; limit=$2; shift 2
symbols=$(nm -C --defined-only "$module")
start=$(awk '$3 == "__start_qnx_audio_block_code" {print $1}' <<< "$symbols")
stop=$(awk '$3 == "__stop_qnx_audio_block_code" {print $1}' <<< "$symbols")
if [ -z "$start" ] || [ -z "$stop" ]; then
  echo "no block code section in $module"; exit 1
fi
start=$((16#$start)); stop=$((16#$stop))
rest_start=$(awk '$3 == "__start_qnx_audio_block_rest" {print $1}' <<< "$symbols")
rest_stop=$(awk '$3 == "__stop_qnx_audio_block_rest" {print $1}' <<< "$symbols")
status=0
if [ -z "$rest_start" ] || [ -z "$rest_stop" ]; then
  echo "no section of the rest of the block code in $module"; status=1; rest_start=0; rest_stop=0
fi
rest_start=$((16#$rest_start)); rest_stop=$((16#$rest_stop))
size=$((stop - start))
pages=$(( ((stop - 1) / 4096) - (start / 4096) + 1 ))
if [ $((start % 4096)) != 0 ]; then
  echo "the section starts $((start % 4096)) bytes into a page"; status=1
fi
if [ "$pages" -gt $(( (size + 4095) / 4096 )) ] || [ "$pages" -gt "$limit" ]; then
  echo "the section's $size bytes span $pages pages (at most $(( (size + 4095) / 4096 )) and $limit)"; status=1
fi
if [ "$rest_stop" != 0 ] && [ "$rest_start" -lt "$stop" ]; then
  echo "the rest of the block code lies before the block code section's end"; status=1
fi
for function in "$@"; do
  inlined=0; from=$start; to=$stop; where="the section"
  if [[ $function == inlined:* ]]; then inlined=1; function=${function#inlined:}; fi
  if [[ $function == rest:* ]]; then
    function=${function#rest:}; from=$rest_start; to=$rest_stop; where="the rest's section"
  fi
  found=0
  while read -r address; do
    found=1
    a=$((16#$address))
    if [ "$a" -lt "$from" ] || [ "$a" -ge "$to" ]; then
      echo "outside $where: $function at $(printf '%x' "$a")"; status=1
    fi
  # A lambda of the function is a function of its own, checked where it is named.
  done < <(awk -v f="$function" '{ n = substr($0, index($0, $3)) }
    index(n, f) == 1 && $2 ~ /^[tTwW]$/ && (index(f, "{lambda") > 0 || index(n, "{lambda") == 0) {print $1}' <<< "$symbols")
  if [ "$found" = 0 ] && [ "$inlined" = 0 ]; then
    echo "not in the module: $function"; status=1
  fi
done
echo "block code: $size bytes, $pages pages (the rest $((rest_stop - rest_start)) bytes), $# functions checked"
exit $status
