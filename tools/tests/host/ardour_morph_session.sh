#!/usr/bin/env bash
# A Morph change right after two edits, in a real host that keeps its own copy of every value and
# saves that copy with the session (Ardour 7, headless, on its dummy engine), through both
# entries: the plug-in on a track, Steiner Cutoff at a quarter and Steiner Mode at its third step,
# then at once Morph 0.37, which moves the current values the plug-in derives from its layers.
# Ardour's controls come to show what the plug-in derived (it told Ardour, through the VST2 entry
# by audioMasterAutomate, through the VST3 one by output changes), the edits made before the
# Morph change are kept (neither value is back where it stood before them), and the session,
# saved and opened again, gives every parameter the value it was saved with.
# Ardour hands the processor its edits in a block and tells the controller only when something
# reads the parameter; asked to read the values again (restartComponent), it takes what the
# controller answers over its own values and hands that to the processor. The plug-in answers
# neither with a value from before an edit the host handed on (its request to read them waits for
# the controller to hold the host's words), nor takes the late telling of such an edit for a new
# one once it derived a value from it. Through the VST3 entry the round runs three times, each in
# a session of its own (the order of Ardour's threads differs from run to run).
# Through the VST2 entry the plug-in answers the derived values as soon as its controller took
# them, but tells Ardour (audioMasterAutomate) in the block after, and Ardour may save in between:
# it asks for the chunk first and writes its controls (the Controllable nodes) after, which then
# held the edits and were written back over the chunk on reopening (about four runs in ten with
# two runs side by side). When the host asks for the chunk the plug-in now first tells it every
# value it holds otherwise, so the session saves what the plug-in holds whichever comes first.
# Exits 77 (skipped) when Ardour is not installed.
# Usage: ardour_morph_session.sh <bundle> <work folder> [entries: LXVST, VST3 or both, the default]
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
bundle=$1
work=$2
entries=${3:-LXVST VST3}
ardour_lib=/usr/lib/ardour7
if ! command -v ardour7-lua > /dev/null; then
  echo "ardour_morph_session: Ardour 7 is not installed (apt-get install ardour): skipped"
  exit 77
fi
library="$bundle/Contents/x86_64-linux/Quartonyx Connect.so"
if readelf -d "$library" | grep -q 'NEEDED.*lib[at]san'; then
  echo "ardour_morph_session: a sanitizer build, which Ardour cannot load: skipped"
  exit 77
fi
fresh_folder "$work"
work=$(pwd)
export HOME="$work/home"
unset DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
installed="$HOME/.vst3/Quartonyx Connect.vst3"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
cp -pR "$bundle" "$installed"
log="$work/plugin.log"
printf 'OutputFile %s\nExtendedFilename 0\nLogRotate 100\n' "$log" > "$installed/Contents/Resources/log.conf"
ln -s "$installed/Contents/x86_64-linux/Quartonyx Connect.so" "$HOME/.vst/Quartonyx Connect.so"
export LXVST_PATH="$HOME/.vst" VST3_PATH="$HOME/.vst3"
LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst-scanner" -f "$HOME/.vst/Quartonyx Connect.so" > vst2-scan.txt 2>&1 \
  || { cat vst2-scan.txt; fail "the VST2 scanner failed"; }
LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -f "$installed" > vst3-scan.txt 2>&1 \
  || { cat vst3-scan.txt; fail "the VST3 scanner failed"; }

# Ardour's controls are what it shows and saves. dump prints each as "<prefix>\t<label>\t<value>";
# wait_moved waits (the engine runs meanwhile) until the cutoff and the mode both show another
# value than the one the script gave them, within 10 s: the values the plug-in derived at the new
# Morph position, told.
dump_lua='
local function dump(prefix, proc)
  local plugin = proc:to_insert():plugin(0)
  for i = 0, plugin:parameter_count() - 1 do
    local _, d = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
    print(string.format("%s\t%s\t%.4f", prefix, d[2].label, ARDOUR.LuaAPI.get_processor_param(proc, i)))
  end
end
local function index_of(proc, label)
  local plugin = proc:to_insert():plugin(0)
  for i = 0, plugin:parameter_count() - 1 do
    local _, d = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
    if d[2].label == label then return i end
  end
  assert(false, "no parameter " .. label)
end
local function moved(proc, i, given)
  return math.abs(ARDOUR.LuaAPI.get_processor_param(proc, i) - given) > 1e-3 * math.max(1, math.abs(given))
end
local function wait_moved(proc, cutoff, cutoff_given, mode, mode_given)
  for _ = 1, 1000 do
    if moved(proc, cutoff, cutoff_given) and moved(proc, mode, mode_given) then return true end
    ARDOUR.LuaAPI.usleep(10000)
  end
  return false
end
-- The value a control of Ardour takes for the normalised value v (its range is the plug-in'"'"'s,
-- in the plug-in'"'"'s units through VST3): the steps and the morph are linear in it.
local function at(proc, i, v)
  local _, d = proc:to_insert():plugin(0):get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  return d[2].lower + v * (d[2].upper - d[2].lower)
end
'
session_check() { # plug-in type (LXVST or VST3), session name
  local type=$1 name=$2
  cat > "$name-save.lua" <<LUA
$dump_lua
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session("$work/$name", "$name", 48000), "no session")
local track = Session:new_audio_track(1, 2, nil, 1, "Synth", -1, ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Quartonyx Connect", ARDOUR.PluginType.$type, "")
assert(not proc:isnil(), "no plug-in")
track:add_processor_by_index(proc, 0, nil, true)
ARDOUR.LuaAPI.usleep(500000)
local cutoff, mode, morph = index_of(proc, "Steiner Cutoff"), index_of(proc, "Steiner Mode"), index_of(proc, "Morph")
dump("before", proc)
local given, mode_given = at(proc, cutoff, 0.25), at(proc, mode, 2 / 3)
ARDOUR.LuaAPI.set_processor_param(proc, cutoff, given)
ARDOUR.LuaAPI.set_processor_param(proc, mode, mode_given)
ARDOUR.LuaAPI.set_processor_param(proc, morph, at(proc, morph, 0.37))
print("told", wait_moved(proc, cutoff, given, mode, mode_given))
dump("saved", proc)
Session:save_state("", false, false, false, false, false)
close_session()
print("closed")
LUA
  cat > "$name-load.lua" <<LUA
$dump_lua
AudioEngine:set_backend("None (Dummy)", "", "")
assert(load_session("$work/$name", "$name"), "no session")
for route in Session:get_routes():iter() do
  local proc = route:nth_plugin(0)
  if not proc:isnil() then
    dump("restored", proc)
  end
end
close_session()
LUA
  ardour7-lua "$name-save.lua" > "$name-save.txt" 2> "$name-save.err" \
    || { tail -n 20 "$name-save.txt" "$name-save.err"; fail "$type: the session was not saved"; }
  grep -q '^closed' "$name-save.txt" || { tail -n 20 "$name-save.txt" "$name-save.err"; fail "$type: the session was not saved"; }
  ardour7-lua "$name-load.lua" > "$name-load.txt" 2> "$name-load.err" \
    || { tail -n 20 "$name-load.txt" "$name-load.err"; fail "$type: the session did not open again"; }
  grep -q '^told.true' "$name-save.txt" \
    || { grep -P '^(before|saved)\tSteiner (Cutoff|Mode)\t' "$name-save.txt"; fail "$type: Ardour's controls still show the values given before the Morph change: the plug-in did not tell it what it derived"; }
  awk -F'\t' '$1 == "before" {print $2 "\t" $3}' "$name-save.txt" > "$name-before.txt"
  awk -F'\t' '$1 == "saved" {print $2 "\t" $3}' "$name-save.txt" > "$name-saved.txt"
  awk -F'\t' '$1 == "restored" {print $2 "\t" $3}' "$name-load.txt" > "$name-restored.txt"
  [ "$(wc -l < "$name-saved.txt")" -gt 100 ] || fail "$type: only $(wc -l < "$name-saved.txt") parameters listed"
  # The edits before the Morph change are kept, not undone: neither the cutoff nor the mode is
  # back at its value from before them.
  for label in "Steiner Cutoff" "Steiner Mode"; do
    if [ "$(grep -P "^$label\t" "$name-before.txt")" = "$(grep -P "^$label\t" "$name-saved.txt")" ]; then
      fail "$type: $label is back at its value from before the edits (the edit was undone)"
    fi
  done
  diff "$name-saved.txt" "$name-restored.txt" > "$name.diff" \
    || { head -20 "$name.diff"; fail "$type: the reopened session differs from what the plug-in held when saved (saved <, restored >)"; }
  grep -P "^Steiner Cutoff\t" "$name-saved.txt" | sed "s/^/$type: /"
}
for entry in $entries; do
  case $entry in
    LXVST) session_check LXVST vst2-morph
      # Through the VST2 entry (whose values are the normalised ones) the cutoff and the mode show
      # what the plug-in derives at Morph 0.37 from the edits: 0.5275 and the mode's second step.
      grep -qP '^Steiner Cutoff\t0\.527[45]$' vst2-morph-saved.txt && grep -qP '^Steiner Mode\t0\.3333$' vst2-morph-saved.txt \
        || { grep -P '^Steiner (Cutoff|Mode)\t' vst2-morph-saved.txt; fail "VST2: the cutoff and the mode are not what the plug-in derives"; } ;;
    VST3)
      # Cutoff and Mode in the plug-in's units: 8366.68 Hz (0.8737 of its range) and the second step.
      for round in 1 2 3; do
        session_check VST3 vst3-morph-$round
        grep -qP '^Steiner Cutoff\t8366\.\d+$' vst3-morph-$round-saved.txt && grep -qP '^Steiner Mode\t1\.0000$' vst3-morph-$round-saved.txt \
          || { grep -P '^Steiner (Cutoff|Mode)\t' vst3-morph-$round-saved.txt; fail "VST3: the cutoff and the mode are not what the plug-in derives"; }
      done ;;
    *) fail "unknown entry $entry" ;;
  esac
done
echo "ardour_morph_session: through $entries Ardour shows what the plug-in derived after a Morph change right after two edits, keeps the edits, and the reopened session restores every parameter as saved"
