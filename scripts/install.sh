#!/usr/bin/env bash
# Installs the built plug-in where Linux hosts look for VST3 plug-ins (~/.vst3): the bundle
# "Quartonyx Connect.vst3" with the parameter XML and the processor library in Contents/Resources.
# Then opens it once in the test host with the simulated synthesizer attached.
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

host="$build/tools/qnx-testhost"
simulator="$build/simulator/quartonyx-simulator"
[ -x "$host" ] || exit 0

work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work" "$staging"
}
trap cleanup EXIT

# The simulated synthesizer serves its MIDI ports from a private folder that the plug-in's device
# link lists; its memory lives in the user's data folder so presets written there persist.
if [ -x "$simulator" ]; then
  export QUARTONYX_VIRTUAL_MIDI_DIR="$work/midi"
  data="${XDG_DATA_HOME:-$HOME/.local/share}/Quartonyx/simulator"
  mkdir -p "$data"
  "$simulator" --memory "$data/memory.bin" --log "$work/simulator.log" > "$work/simulator.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do
    grep -q '^ready ' "$work/simulator.out" 2>/dev/null && break
    sleep 0.1
  done
  if grep -q '^ready ' "$work/simulator.out"; then
    echo "simulator: $(grep '^ready ' "$work/simulator.out")"
  else
    echo "install.sh: the simulator did not start" >&2
    cat "$work/simulator.out" >&2 || true
  fi
fi

# Open the installed plug-in the way a host does: scan, instantiate, process, save its state.
run_host() { "$host" "$target/Quartonyx Connect.vst3" "$@"; }
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  run_host() { xvfb-run -a -s '-screen 0 1280x1024x24' "$host" "$target/Quartonyx Connect.vst3" "$@"; }
fi
run_host info set Morph=0.5 process 4 wait 1500 save "$work/state.bin" \
  editor "$work/editor.png" wait 500 close-editor
if [ -f "$work/simulator.log" ]; then
  echo "simulator saw $(grep -c '^IN' "$work/simulator.log" || true) messages from the plug-in"
fi
