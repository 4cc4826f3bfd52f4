#!/usr/bin/env bash
# check_imports.sh <symbol>[,<symbol>...] <library>...: no object of the given static libraries
# (and no given shared library) calls any of the symbols; each call found is named with its object.
set -euo pipefail
IFS=, read -ra symbols <<< "$1"
shift
pattern="[[:space:]]U ($(IFS='|'; echo "${symbols[*]}"))(@.*)?$"
found=0
for library in "$@"; do
  [ -f "$library" ] || { echo "check_imports: no library $library"; exit 1; }
  case "$library" in
    *.a) listing=$(nm -A -u "$library") ;;
    *) listing=$(nm -A -D -u "$library") ;;
  esac
  if hits=$(grep -E "$pattern" <<< "$listing"); then
    echo "$hits"
    found=1
  fi
done
[ "$found" -eq 0 ] || { echo "check_imports: the calls above are not allowed (${symbols[*]})"; exit 1; }
echo "imports: none of ${symbols[*]} in $# libraries"
