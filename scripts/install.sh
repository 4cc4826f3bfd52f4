#!/usr/bin/env bash
# Installs the built plug-in where Linux hosts look for VST3 plug-ins (~/.vst3): the bundle
# "Quartonyx Connect.vst3" with the parameter XML and the processor library in Contents/Resources.
set -euo pipefail
build=${1:?usage: install.sh <build-dir>}
bundle="$build/bundles/Quartonyx Connect.vst3"
if [ ! -f "$bundle/Contents/x86_64-linux/Quartonyx Connect.so" ]; then
  echo "install.sh: no built bundle at $bundle" >&2
  exit 1
fi
target="${HOME}/.vst3"
mkdir -p "$target"
staging=$(mktemp -d "$target/.QuartonyxConnect.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cp -R "$bundle" "$staging/"
rm -rf "$target/Quartonyx Connect.vst3"
mv "$staging/Quartonyx Connect.vst3" "$target/"
echo "installed: $target/Quartonyx Connect.vst3"

# Open the installed plug-in the way a host does: scan, instantiate, process, save its state.
host="$build/tools/qnx-testhost"
if [ -x "$host" ]; then
  work=$(mktemp -d)
  "$host" "$target/Quartonyx Connect.vst3" info set Morph=0.5 process 4 wait 100 save "$work/state.bin"
  rm -rf "$work"
fi
