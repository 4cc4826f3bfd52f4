#!/usr/bin/env bash
# check_exports.sh <module.so> <symbol>...: the module's defined dynamic symbols are exactly the
# given ones.
set -euo pipefail
module=$1; shift
actual=$(nm -D --defined-only "$module" | awk '{print $3}' | grep -v '^$' | sort -u)
expected=$(printf '%s\n' "$@" | sort -u)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ:"; diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "exports: $(echo $actual)"
