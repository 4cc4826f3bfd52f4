#!/usr/bin/env bash
# check_block_code.sh <module.so> <page limit> <function>...: the module's block code section
# (basictools/AudioBlockCode.h) starts on a page and spans no more pages than its size needs and
# at most <page limit>, and each named function (a demangled name's start, as nm -C prints it)
# lies inside it; a name given as inlined:<name> is one the block code inlines, which has no copy
# of its own outside the section. A block asks for every line of the section; a function of its
# path left outside (a mark lost, an inline function or template the compiler placed in the usual
# code) is a page the block meets on its own, out of the caches.
set -euo pipefail
module=$1; limit=$2; shift 2
symbols=$(nm -C --defined-only "$module")
start=$(awk '$3 == "__start_qnx_audio_block_code" {print $1}' <<< "$symbols")
stop=$(awk '$3 == "__stop_qnx_audio_block_code" {print $1}' <<< "$symbols")
if [ -z "$start" ] || [ -z "$stop" ]; then
  echo "no block code section in $module"; exit 1
fi
start=$((16#$start)); stop=$((16#$stop))
size=$((stop - start))
pages=$(( ((stop - 1) / 4096) - (start / 4096) + 1 ))
status=0
if [ $((start % 4096)) != 0 ]; then
  echo "the section starts $((start % 4096)) bytes into a page"; status=1
fi
if [ "$pages" -gt $(( (size + 4095) / 4096 )) ] || [ "$pages" -gt "$limit" ]; then
  echo "the section's $size bytes span $pages pages (at most $(( (size + 4095) / 4096 )) and $limit)"; status=1
fi
for function in "$@"; do
  inlined=0
  if [[ $function == inlined:* ]]; then inlined=1; function=${function#inlined:}; fi
  found=0
  while read -r address; do
    found=1
    a=$((16#$address))
    if [ "$a" -lt "$start" ] || [ "$a" -ge "$stop" ]; then
      echo "outside the section: $function at $(printf '%x' "$a")"; status=1
    fi
  done < <(awk -v f="$function" 'index(substr($0, index($0, $3)), f) == 1 && $2 ~ /^[tTwW]$/ {print $1}' <<< "$symbols")
  if [ "$found" = 0 ] && [ "$inlined" = 0 ]; then
    echo "not in the module: $function"; status=1
  fi
done
echo "block code: $size bytes, $pages pages, $# functions checked"
exit $status
