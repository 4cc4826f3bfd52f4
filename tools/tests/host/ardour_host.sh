#!/usr/bin/env bash
# The plug-in in a real Linux host, Ardour (Debian's ardour package), without a display: its VST2
# entry installed as the install step installs it (a link in ~/.vst to the bundle's library) and
# its VST3 bundle in ~/.vst3.
#  - Ardour's VST2 and VST3 scanners find the instrument;
#  - both formats give Ardour the same parameters under their whole names, in one order;
#  - in a headless session (ardour7-lua on Ardour's dummy audio engine) each one goes on a track
#    and takes an edit; the session is saved and closed; opened again, the plug-in holds the value
#    (the session keeps the plug-in's own state), and the plug-in's starts logged no error;
#  - both formats give Ardour the same automatable inputs (the read-only parameters are none) and
#    the same stepped parameters with the same steps; Ardour sets each stepped parameter to each
#    of its steps as its control offers them, and reads back that step from the plug-in;
#  - with a log.conf the plug-in writes nothing to Ardour's output (nor to its scanners').
# Exits 77 (skipped) when Ardour is not installed.
# Usage: ardour_host.sh <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
bundle=$1
work=$2
ardour_lib=/usr/lib/ardour7
if ! command -v ardour7-lua > /dev/null || [ ! -x "$ardour_lib/ardour-vst-scanner" ]; then
  echo "ardour_host: Ardour 7 is not installed (apt-get install ardour): skipped"
  exit 77
fi
# A sanitizer build's library needs the sanitizer's runtime, which only a process started with it
# can take: dlopen into Ardour's uninstrumented scanners and engine fails ("cannot allocate memory
# in static TLS block" for ThreadSanitizer's, "runtime does not come first" for AddressSanitizer's).
library="$bundle/Contents/x86_64-linux/Quartonyx Connect.so"
runtime=$(readelf -d "$library" | sed -n 's/.*NEEDED.*\[\(lib[at]san\.so[^]]*\)\].*/\1/p')
if [ -n "$runtime" ]; then
  echo "ardour_host: the plug-in is a sanitizer build (it needs $runtime), which Ardour cannot load: skipped"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# A home of its own, installed into as scripts/install.sh does, with a plug-in that logs.
export HOME="$work/home"
unset DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
installed="$HOME/.vst3/Quartonyx Connect.vst3"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
# Timestamps kept: Ardour trusts a scan's cache only when it is newer than the library, to the second.
cp -pR "$bundle" "$installed"
log="$work/plugin.log"
printf 'OutputFile %s\nExtendedFilename 0\nLogRotate 100\n' "$log" > "$installed/Contents/Resources/log.conf"
ln -s "$installed/Contents/x86_64-linux/Quartonyx Connect.so" "$HOME/.vst/Quartonyx Connect.so"
export LXVST_PATH="$HOME/.vst" VST3_PATH="$HOME/.vst3"
cd "$work"

# The scanners: each finds the instrument (and leaves its cache for the sessions).
LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst-scanner" -v -f "$HOME/.vst/Quartonyx Connect.so" > vst2-scan.txt 2>&1 \
  || { cat vst2-scan.txt; fail "the VST2 scanner failed"; }
grep -q "Found Plugin: '.*' Quartonyx Connect" vst2-scan.txt || { cat vst2-scan.txt; fail "the VST2 scanner found no instrument"; }
grep -q 'is_instrument="1"' vst2-scan.txt || { cat vst2-scan.txt; fail "the VST2 entry is no instrument"; }
LD_LIBRARY_PATH="$ardour_lib" "$ardour_lib/ardour-vst3-scanner" -v -f "$installed" > vst3-scan.txt 2>&1 \
  || { cat vst3-scan.txt; fail "the VST3 scanner failed"; }
grep -q "Quartonyx Connect" vst3-scan.txt && ! grep -qi "error" vst3-scan.txt || { cat vst3-scan.txt; fail "the VST3 scanner found no instrument"; }
# Ardour reads a scanner's standard output and error as one (and logs them as its own): the
# plug-in, given a log file, adds nothing to them.
plugin_lines='^#|\| (debug|info|notice|warning|error) '
if grep -E "$plugin_lines" vst2-scan.txt vst3-scan.txt; then fail "the plug-in wrote into the scanners' output (above)"; fi

# One session per plug-in kind: the instrument on a track, Morph at 0.25, saved; then opened again.
session_check() { # plug-in type (LXVST or VST3), session name
  local type=$1 name=$2
  cat > "$name-save.lua" <<LUA
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session("$work/$name", "$name", 48000), "no session")
local track = Session:new_audio_track(1, 2, nil, 1, "Synth", -1, ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Quartonyx Connect", ARDOUR.PluginType.$type, "")
assert(not proc:isnil(), "no plug-in")
track:add_processor_by_index(proc, 0, nil, true)
local plugin = proc:to_insert():plugin(0)
local morph = -1
for i = 0, plugin:parameter_count() - 1 do
  local _, d = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  if d[2].label == "Morph" then morph = i end
  print("param\t" .. d[2].label)
end
assert(morph >= 0, "no Morph parameter")
ARDOUR.LuaAPI.set_processor_param(proc, morph, 0.25)
ARDOUR.LuaAPI.usleep(300000)
print("set", morph, ARDOUR.LuaAPI.get_processor_param(proc, morph))
-- The inputs Ardour lets automation drive (it refuses an automation state to the others).
local automation = proc:to_automatable()
local automatable = {}
for i = 0, plugin:parameter_count() - 1 do
  local _, d = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  local control = automation:automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, i), false)
  if plugin:parameter_is_input(i) and not control:isnil() then
    control:set_automation_state(ARDOUR.AutoState.Play)
    if control:automation_state() == ARDOUR.AutoState.Play then
      print("automatable\t" .. d[2].label)
      automatable[i] = true
      control:set_automation_state(ARDOUR.AutoState.Off)
    end
  end
end
-- Each stepped one: each step as Ardour's control offers it (lower + k * (upper - lower) / steps),
-- read back from the plug-in (within 2 s: a read at once may still give the step before, which is
-- counted apart); then the value it had.
local function step_of(i, lower, upper, steps)
  local read = (ARDOUR.LuaAPI.get_processor_param(proc, i) - lower) / (upper - lower) * steps
  local step = math.floor(read + 0.5)
  return math.abs(read - step) < 1e-3 and step or read
end
for i = 0, plugin:parameter_count() - 1 do
  local _, d = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
  local steps = d[2].toggled and 1 or (d[2].rangesteps > 1 and d[2].rangesteps - 1 or 0)
  if automatable[i] and steps > 0 then
    print("steps\t" .. d[2].label .. "\t" .. steps)
    local lower, upper = d[2].lower, d[2].upper
    local before = ARDOUR.LuaAPI.get_processor_param(proc, i)
    for k = 0, steps do
      ARDOUR.LuaAPI.set_processor_param(proc, i, lower + k * (upper - lower) / steps)
      local step = step_of(i, lower, upper, steps)
      if step ~= k then print("late\t" .. d[2].label .. "\t" .. k .. "\t" .. step) end
      for _ = 1, 200 do
        if step == k then break end
        ARDOUR.LuaAPI.usleep(10000)
        step = step_of(i, lower, upper, steps)
      end
      print("step\t" .. d[2].label .. "\t" .. k .. "\t" .. step)
    end
    ARDOUR.LuaAPI.set_processor_param(proc, i, before)
  end
end
Session:save_state("", false, false, false, false, false)
close_session()
print("saved")
LUA
  cat > "$name-load.lua" <<LUA
AudioEngine:set_backend("None (Dummy)", "", "")
assert(load_session("$work/$name", "$name"), "no session")
for route in Session:get_routes():iter() do
  local proc = route:nth_plugin(0)
  if not proc:isnil() then
    local plugin = proc:to_insert():plugin(0)
    for i = 0, plugin:parameter_count() - 1 do
      local _, d = plugin:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
      if d[2].label == "Morph" then print("restored", plugin:name(), ARDOUR.LuaAPI.get_processor_param(proc, i)) end
    end
  end
end
close_session()
LUA
  ardour7-lua "$name-save.lua" > "$name-save.txt" 2> "$name-save.err" \
    || { tail -n 20 "$name-save.txt" "$name-save.err"; fail "$type: the session was not saved"; }
  grep -q '^saved' "$name-save.txt" || { tail -n 20 "$name-save.txt" "$name-save.err"; fail "$type: the session was not saved"; }
  # Ardour's standard output and error hold its script's lines and its own: the plug-in writes
  # into its log file.
  if grep -E "$plugin_lines" "$name-save.txt" "$name-save.err"; then fail "$type: the plug-in wrote to Ardour's output (above)"; fi
  # The plug-in's own state is in the session.
  grep -q '<chunk' "$work/$name/$name.ardour" || fail "$type: the session holds no state of the plug-in"
  ardour7-lua "$name-load.lua" > "$name-load.txt" 2> "$name-load.err" \
    || { tail -n 20 "$name-load.txt" "$name-load.err"; fail "$type: the session did not open again"; }
  grep -qE '^restored.Quartonyx Connect.0\.25' "$name-load.txt" || { tail -n 20 "$name-load.txt" "$name-load.err"; fail "$type: the plug-in did not keep its state"; }
  if grep -E "$plugin_lines" "$name-load.txt" "$name-load.err"; then fail "$type: the plug-in wrote to Ardour's output (above)"; fi
}
session_check LXVST vst2-session
session_check VST3 vst3-session
# Both formats give the host the same parameters under their whole names, in one order.
grep '^param' vst2-session-save.txt | cut -f2- > vst2-params.txt
grep '^param' vst3-session-save.txt | cut -f2- > vst3-params.txt
[ "$(wc -l < vst2-params.txt)" -gt 100 ] || fail "the VST2 entry lists $(wc -l < vst2-params.txt) parameters"
diff vst3-params.txt vst2-params.txt > params.diff || { head -20 params.diff; fail "VST2 and VST3 list other parameters (VST3 <, VST2 >)"; }
# The same automatable inputs, the same stepped parameters with the same steps, and each step read
# back as it was set.
for kind in automatable steps step; do
  grep "^$kind"$'\t' vst2-session-save.txt | cut -f2- > "vst2-$kind.txt"
  grep "^$kind"$'\t' vst3-session-save.txt | cut -f2- > "vst3-$kind.txt"
  diff "vst3-$kind.txt" "vst2-$kind.txt" > "$kind.diff" || { head -20 "$kind.diff"; fail "VST2 and VST3 differ in Ardour's $kind lines (VST3 <, VST2 >)"; }
done
[ "$(wc -l < vst2-steps.txt)" -gt 0 ] || fail "Ardour found no stepped parameter"
if awk -F'\t' '$2 != $3' vst2-step.txt | grep .; then fail "a step set in Ardour read back as another (label, step set, step read)"; fi
late=$( (grep -c $'^late\t' vst2-session-save.txt vst3-session-save.txt || true) | tr '\n' ' ')
echo "ardour_host: steps read back late (the step before at once), per file: $late"
readonly_count=$(( $(wc -l < vst2-params.txt) - $(wc -l < vst2-automatable.txt) ))
shared=$(sort vst2-params.txt | uniq -d | wc -l)
[ "$shared" -eq 0 ] || { sort vst2-params.txt | uniq -d | head; fail "$shared VST2 parameter names are shared"; }
if grep -h '| error ' "$work"/plugin_*.log; then fail "the plug-in logged errors in Ardour (above)"; fi
echo "ardour_host: Ardour's scanners found the VST2 entry and the VST3 bundle; both list $(wc -l < vst2-params.txt) parameters under whole names in one order ($readonly_count not automatable), set and read back the $(wc -l < vst2-step.txt) steps of $(wc -l < vst2-steps.txt) stepped parameters alike, kept their state in a headless session and wrote nothing to Ardour's output"
