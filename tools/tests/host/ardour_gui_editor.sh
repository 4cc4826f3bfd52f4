#!/usr/bin/env bash
# The plug-in's editor in Ardour 7's GUI (Debian's ardour), as a user opens it: Ardour on JACK
# (Debian's jackd2, its dummy driver, a server of the check's own), a session with the VST3
# instrument on a MIDI track, the Mixer shown (Alt+M), a double-click on the plug-in's entry in
# the track's strip. The plug-in's view ("JucedBaseView") shows at the panel's whole size
# (1184x920) inside Ardour's window, whatever first size Ardour hands it (Ardour 7.3 hands a window
# of 392x1 before it asks for the view's size), and the panel is drawn there. A screenshot of the
# screen with the editor open is kept as editor.png in the work folder (failed-*.png on a failure).
# Needs an X display (tests/lib/own_display.sh gives it one of its own). Exits 77 (skipped) when
# Ardour, JACK's server, xdotool or ImageMagick is not installed, or the plug-in is a sanitizer
# build (which Ardour cannot load).
# Ardour 7.3 embeds the view's window in a socket whose first sizes (1x1, then 392x1) it imposes
# on that window before it sizes the socket from the view; a panel that followed the window
# shrank with it, getSize answered the shrunk size, and Ardour's window held only its toolbar.
# Given several entries (VST3, LXVST: the VST2 entry), each goes on a MIDI track of its own in the
# one session, and their editors are opened in that order in the one Ardour process, each closed
# (its window's close button, as a window manager sends it) before the next opens: each shows
# whole (a screenshot of each, editor-<step>-<entry>.png). Ardour opens the VST2 entry's editor on
# a thread of its own (LXVSTEventLoop) and holds its GUI thread until that open has returned; once
# the VST3 view had made Ardour's GUI thread (its run loop's) the plug-in's message thread, the
# VST2 editor's open waited for that held thread ("CallSync: the message thread did not take the
# call" twice) and the editor stayed empty. No line of that kind may show in the logs.
# In each open editor, Ctrl+S with the keyboard focus on the plug-in's view saves the session, and
# Space starts Ardour's transport and Space again stops it (as Ardour tells it on its OSC surface,
# which the session has on).
# Usage: ardour_gui_editor.sh <bundle> <work folder> [entries in the order opened: VST3 (the default), LXVST]
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
lib=$(cd "$(dirname "$0")/../lib" && pwd)
bundle=$1
work=$2
read -r -a order <<< "${3:-VST3}"
ardour_lib=/usr/lib/ardour7
for tool in ardour ardour7-lua jackd jack_lsp xdotool xwininfo import convert python3; do
  command -v "$tool" > /dev/null || { echo "$e2e_script: $tool is not installed (scripts/setup.sh installs it): skipped"; exit 77; }
done
for scanner in ardour-vst3-scanner ardour-vst-scanner; do
  [ -x "$ardour_lib/$scanner" ] || { echo "$e2e_script: Ardour 7's $scanner is missing: skipped"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || fail "no X display (run it through tests/lib/own_display.sh)"
library="$bundle/Contents/x86_64-linux/Quartonyx Connect.so"
if readelf -d "$library" | grep -q 'NEEDED.*lib[at]san'; then
  echo "$e2e_script: the plug-in is a sanitizer build, which Ardour cannot load: skipped"
  exit 77
fi
fresh_folder "$work"
work=$(pwd)

# A home of its own, installed into as scripts/install.sh does, with a plug-in that logs.
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME LXVST_PATH
installed="$HOME/.vst3/Quartonyx Connect.vst3"
mkdir -p "$HOME/.vst3"
# Ardour trusts a scan's cache only when it is newer than the library, to the second: the copy's
# library is dated back two seconds, so that a scan in the second the bundle was built is trusted.
cp -pR "$bundle" "$installed"
touch -d "@$(( $(date +%s) - 2 ))" "$installed/Contents/x86_64-linux/Quartonyx Connect.so"
log="$work/plugin.log"
printf 'OutputFile %s\nExtendedFilename 0\nLogRotate 100\ngui info\n' "$log" > "$installed/Contents/Resources/log.conf"
# The VST2 entry as the install step installs it: a link in ~/.vst to the bundle's library.
mkdir -p "$HOME/.vst"
ln -s "$installed/Contents/x86_64-linux/Quartonyx Connect.so" "$HOME/.vst/Quartonyx Connect.so"
export VST3_PATH="$HOME/.vst3" LXVST_PATH="$HOME/.vst"
# The entries, each on a track of its own (in the order they first come), and their tracks' names.
entries=()
for entry in "${order[@]}"; do
  case $entry in
    VST3 | LXVST) ;;
    *) fail "unknown entry $entry (VST3 or LXVST)" ;;
  esac
  [[ " ${entries[*]} " == *" $entry "* ]] || entries+=("$entry")
done
track_of() { if [ "$1" = VST3 ]; then echo Synth; else echo "Synth VST2"; fi; }

# Ardour's configuration as a user's is once past the first start: the welcome wizard done (its
# mark, .a7) and JACK picked in the Audio/MIDI Setup dialog (the state that dialog stores), so
# that Ardour connects to the running server without asking.
config="$HOME/.config/ardour7"
mkdir -p "$config"
touch "$config/.a7"
# Ardour's OSC surface writes its address (the first free port from 3819 on) into this file when
# the file is there.
osc_url="$config/osc_url"
: > "$osc_url"
cat > "$config/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML

ardour_pid=
jack_pid=
screen() { import -window root "$work/$1" 2> /dev/null || true; }
stop() { # pid, name: ended (asked, then after 20 s forced: a JACK server asked while a client was
  # leaving was seen to stay) and awaited
  kill "$1" 2> /dev/null || true
  local state
  for _ in $(seq 1 200); do
    state=$(ps -o stat= -p "$1" 2> /dev/null) || break
    [[ $state == Z* ]] && break
    sleep 0.1
  done
  if state=$(ps -o stat= -p "$1" 2> /dev/null) && [[ $state != Z* ]]; then
    echo "$e2e_script: $2 did not end within 20 s of its stop: ended by force"
    kill -9 "$1" 2> /dev/null || true
  fi
  wait "$1" 2> /dev/null || true
}
stop_all() {
  if [ -n "$ardour_pid" ]; then stop "$ardour_pid" Ardour; fi
  if [ -n "$jack_pid" ]; then stop "$jack_pid" "JACK's server"; fi
}
trap stop_all EXIT
# fail_shown <message>: the screen kept (failed-screen.png), the windows and the ends of Ardour's
# and the plug-in's logs shown, then the failure.
fail_shown() {
  screen failed-screen.png
  xwininfo -root -tree > "$work/failed-windows.txt" 2>&1 || true
  grep -v '(has no name)' "$work/failed-windows.txt" | head -n 40 || true
  tail -n 30 "$work/ardour.txt" 2> /dev/null || true
  tail -n 20 "$log" 2> /dev/null || true
  fail "$* (screen: $work/failed-screen.png)"
}

# JACK on its dummy driver, under a server name of its own: the first of eight fixed names that no
# running server holds (other checks, other checkouts may run theirs). The names are the same in
# every run: JACK's registry holds eight servers and frees the entry of a server ended by force
# only when a server of the same name starts, so names made anew each run (or per work folder)
# filled it ("Too many servers already active"). Its client timeout is long: on a loaded machine
# a slow cycle of Ardour's must not get it thrown out of the graph.
export JACK_NO_AUDIO_RESERVATION=1
# start_jack: 0 once the server lists its ports (it takes clients then: jack_wait gives up at once
# while the server has not opened its socket yet, which a loaded machine was seen to take long
# for), 1 if it ended at its start, 2 if it answered nothing within 30 s.
start_jack() {
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -t 10000 -d dummy -r 48000 -p 1024 > "$work/jackd.txt" 2>&1 &
  jack_pid=$!
  for _ in $(seq 1 300); do
    if ! kill -0 "$jack_pid" 2> /dev/null; then
      wait "$jack_pid" 2> /dev/null || true
      jack_pid=
      return 1
    fi
    jack_lsp 2> /dev/null | grep -q '^system:playback_1$' && return 0
    sleep 0.1
  done
  return 2
}
served=1
for slot in 1 2 3 4 5 6 7 8; do
  export JACK_DEFAULT_SERVER="qnx-gui-$slot"
  served=0
  start_jack || served=$?
  [ "$served" = 1 ] && grep -q 'already active' "$work/jackd.txt" && continue
  break
done
[ "$served" = 1 ] && { cat "$work/jackd.txt"; fail "JACK's server ended at its start"; }
[ "$served" = 2 ] && { cat "$work/jackd.txt"; fail "JACK's server answered no client within 30 s"; }

# Ardour's VST3 scanner finds the instrument (and leaves its cache for the sessions).
LD_LIBRARY_PATH="$ardour_lib" timeout 120 "$ardour_lib/ardour-vst3-scanner" -f "$installed" > vst3-scan.txt 2>&1 \
  || { cat vst3-scan.txt; fail "the VST3 scanner failed"; }
LD_LIBRARY_PATH="$ardour_lib" timeout 120 "$ardour_lib/ardour-vst-scanner" -f "$HOME/.vst/Quartonyx Connect.so" > vst2-scan.txt 2>&1 \
  || { cat vst2-scan.txt; fail "the VST2 scanner failed"; }

# The session: the instrument first on a MIDI track's processors, made on the same JACK server
# (a session made on another engine has Ardour's GUI ask about the changed device).
{
  cat <<LUA
AudioEngine:set_backend("JACK", "", "")
assert(create_session("$work/gui", "gui", 48000), "no session")
local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereo = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
local function add(type, name)
  local track = Session:new_midi_track(midi, stereo, true, ARDOUR.PluginInfo(), nil, nil, 1, name, -1, ARDOUR.TrackMode.Normal, true):front()
  local proc = ARDOUR.LuaAPI.new_plugin(Session, "Quartonyx Connect", type, "")
  assert(not proc:isnil(), "no plug-in")
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "the plug-in was not added")
  print("added", track:name(), track:nth_plugin(0):display_name())
end
LUA
  for entry in "${entries[@]}"; do
    echo "add(ARDOUR.PluginType.$entry, \"$(track_of "$entry")\")"
  done
  cat <<LUA
Session:save_state("", false, false, false, false, false)
close_session()
print("saved")
LUA
} > make-session.lua
timeout 300 ardour7-lua make-session.lua > make-session.txt 2>&1 \
  || { tail -n 20 make-session.txt; fail "the session was not made"; }
[ "$(grep -c '^added.*Quartonyx Connect' make-session.txt)" = "${#entries[@]}" ] && grep -q '^saved' make-session.txt \
  || { tail -n 20 make-session.txt; fail "the session was not made with the plug-in"; }
# The session's OSC surface on, as its Control Surfaces preferences put it, answering where it is
# asked from ("address-only" off): it tells the transport's state.
python3 - "$work/gui/gui.ardour" <<'PY' || fail "the session has no OSC surface to turn on"
import sys
path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    text = f.read()
off = '<Protocol name="Open Sound Control (OSC)" active="0"/>'
if text.count(off) != 1:
    sys.exit("no inactive OSC surface in " + path)
with open(path, "w", encoding="utf-8") as f:
    f.write(text.replace(off, '<Protocol name="Open Sound Control (OSC)" active="1" address-only="0"/>'))
PY

# Ardour's GUI on the session. No window manager: keys go to the window under the pointer.
ardour -a -n "$work/gui" > "$work/ardour.txt" 2>&1 &
ardour_pid=$!
main=
for _ in $(seq 1 1200); do
  kill -0 "$ardour_pid" 2> /dev/null || fail_shown "Ardour ended before it showed the session"
  main=$(xdotool search --onlyvisible --name '^gui - Ardour$' 2> /dev/null | head -n 1 || true)
  [ -n "$main" ] && break
  if xdotool search --onlyvisible --name '^Audio/MIDI Setup$' > /dev/null 2>&1; then
    fail_shown "Ardour asked for its audio setup instead of connecting to JACK"
  fi
  sleep 0.1
done
[ -n "$main" ] || fail_shown "Ardour showed no window of the session within 120 s"

# The Mixer (Alt+M) shows the tracks' strips side by side (in the order the tracks were made); the
# plug-in's entry heads each one's processors (an entry before the fader is drawn red). Found in
# the band through the strips' processors, from below their names and input buttons down to their
# panners: the columns holding red, one run of columns a strip.
band_x=265
band_y=165
find_strips() { # prints the middle column of each strip's red (every fourth column is read: an
  # entry is some 90 columns wide), or nothing
  convert "$work/mixer.png" -crop "1000x110+$band_x+$band_y" +repage -sample 250x110! -depth 8 txt:"$work/band.txt" 2> /dev/null || return 0
  awk -F'[,:() ]+' -v bx="$band_x" '
    /^[0-9]/ { if ($3 >= 60 && $3 >= $4 + 30 && $3 >= $5 + 30) red[$1 * 4]++ }
    END {
      first = -1
      for (x = 0; x <= 1004; x += 4) {
        if (red[x] >= 8) {
          if (first < 0) first = x
          last = x
        } else if (first >= 0 && x - last > 8) {
          if (last - first >= 40) print bx + int((first + last) / 2)
          first = -1
        }
      }
    }' "$work/band.txt"
}
find_entry() { # x: prints the middle row of the first block of red rows on the column (its
  # text's rows, a few, are no gap), or nothing
  convert "$work/mixer.png" -crop "1x110+$1+$band_y" +repage -depth 8 txt:"$work/column.txt" 2> /dev/null || return 0
  awk -F'[,:() ]+' -v by="$band_y" '
    BEGIN { first = -1 }
    /^[0-9]/ {
      y = $2; r = $3; g = $4; b = $5
      if (r >= 60 && r >= g + 30 && r >= b + 30) {
        if (first < 0) first = y
        last = y
      } else if (first >= 0 && y - last > 3) exit
    }
    END { if (first >= 0 && last - first >= 8) print by + int((first + last) / 2) }' "$work/column.txt"
}
find_entries() { # prints "<x> <y>" of each strip's entry, or nothing
  local x y
  for x in $(find_strips); do
    y=$(find_entry "$x")
    [ -n "$y" ] && echo "$x $y"
  done
}
# Ardour maps its window before it takes keys (the session still loading): a user who sees no
# Mixer presses the key again (it switches between the Editor and the Mixer, so only while the
# Mixer is not seen, 10 s apart).
xdotool mousemove 640 500
found=
for poll in $(seq 0 119); do
  [ $((poll % 20)) -eq 0 ] && xdotool key alt+m
  sleep 0.5
  import -window root "$work/mixer.png" 2> /dev/null || true
  found=$(find_entries)
  [ "$(printf '%s' "$found" | grep -c .)" -ge "${#entries[@]}" ] && break
done
[ "$(printf '%s' "$found" | grep -c .)" -ge "${#entries[@]}" ] \
  || fail_shown "the Mixer showed no plug-in entry in each of the ${#entries[@]} strips within 60 s (found: ${found:-none})"
declare -A entry_at
strip=1
for entry in "${entries[@]}"; do
  entry_at[$entry]=$(printf '%s\n' "$found" | sed -n "${strip}p")
  strip=$((strip + 1))
done

# The view inside a window of Ardour's, by the plug-in's name for it, and its size.
view_in() { xwininfo -id "$1" -tree 2> /dev/null | awk '/"JucedBaseView"/ { print $1; exit }' || true; }
view_size() { xwininfo -id "$1" -tree 2> /dev/null | awk '/"JucedBaseView"/ { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) { split($i, s, "[+-]"); print s[1]; exit } }' || true; }
view_corner() { # the view's upper-left corner on the screen in window $1: sets view_x and view_y
  local id
  id=$(view_in "$1")
  read -r view_x view_y <<< "$(xwininfo -id "$id" 2> /dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')"
}
pixel() { # x y (relative to the view): the colour in the shot $shot, RRGGBB
  convert "$work/$shot" -crop "1x1+$((view_x + $1))+$((view_y + $2))" +repage -depth 8 txt:- 2> /dev/null \
    | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}
editor_of() { xdotool search --onlyvisible --name "^$(track_of "$1"): Quartonyx Connect" 2> /dev/null | head -n 1 || true; }

# open_and_check <entry> <step>: a double-click on the entry opens the plug-in's own editor in a
# window of Ardour's; its view shows at the panel's whole size and the panel is drawn there.
open_and_check() {
  local entry=$1 step=$2 editor= size= drawn=0 attempt
  read -r entry_x entry_y <<< "${entry_at[$entry]}"
  # A double click the toolkit took for two (a loaded machine can hold the second press back)
  # opens nothing: the user clicks again, up to three times.
  for attempt in 1 2 3; do
    xdotool mousemove "$entry_x" "$entry_y" click --repeat 2 --delay 80 1
    for _ in $(seq 1 300); do
      editor=$(editor_of "$entry")
      [ -n "$editor" ] && break 2
      sleep 0.1
    done
    echo "$e2e_script: $entry: no editor window 30 s after double-click $attempt"
  done
  [ -n "$editor" ] || fail_shown "$entry (step $step): a double-click on the plug-in's entry opened no editor window"
  # The view's window at the panel's whole size, within 60 s (the size it shows meanwhile logged
  # when it never gets there).
  for _ in $(seq 1 600); do
    size=$(view_size "$editor")
    [ "$size" = "1184x920" ] && break
    sleep 0.1
  done
  [ "$size" = "1184x920" ] || fail_shown "$entry (step $step): the plug-in's view shows at ${size:-no size} in Ardour's editor window, not at 1184x920"
  # Ardour's window holds the whole view (not only its toolbar).
  eval "$(xdotool getwindowgeometry --shell "$editor")"
  [ "$WIDTH" -ge 1184 ] && [ "$HEIGHT" -ge 920 ] || fail_shown "$entry (step $step): Ardour's editor window is ${WIDTH}x${HEIGHT}, smaller than the view"
  # The panel drawn in the view: its frame and its background where the test host's editor
  # check finds them (relative to the view's corner on the screen), within 30 s.
  # Ardour places its window in the screen's middle, its foot below the screen's: moved into
  # the screen, as a user moves it, so that the screenshot holds the whole panel.
  xdotool windowmove "$editor" 0 0
  shot="editor-$step-$entry.png"
  for _ in $(seq 1 60); do
    view_corner "$editor"
    screen "$shot"
    if [ "$(pixel 4 305)" = 1B1D22 ] && [ "$(pixel 300 410)" = 262A31 ] && [ "$(pixel 600 20)" = 262A31 ]; then
      drawn=1
      break
    fi
    sleep 0.5
  done
  [ "$drawn" = 1 ] || fail_shown "$entry (step $step): the panel is not drawn in the view (4,305: $(pixel 4 305), 300,410: $(pixel 300 410), 600,20: $(pixel 600 20))"
  echo "$e2e_script: $entry (step $step): the view shows at 1184x920 in a ${WIDTH}x${HEIGHT} window, the panel drawn (screen: $work/$shot)"
  opened=$editor
}
# close_editor <entry>: the editor closed as a user closes it, by its window's close button (what
# a window manager sends then); its window is no longer shown within 30 s.
close_editor() {
  local entry=$1
  python3 "$lib/close_window.py" "$opened" || fail_shown "$entry: its editor window was not asked to close"
  for _ in $(seq 1 300); do
    [ -z "$(editor_of "$entry")" ] && return 0
    sleep 0.1
  done
  fail_shown "$entry: its editor window was asked to close and is still shown after 30 s"
}

# save_from_editor <entry>: a click in the open editor's panel (its background), the keyboard focus
# on the plug-in's view, then Ctrl+S: Ardour saves the session (its file's time changes) within
# 30 s. A key the editor does not use goes on to the host's window; the view's own window took it
# before, and Ardour's shortcuts went dead while the user worked in the editor.
save_from_editor() {
  local entry=$1 session="$work/gui/gui.ardour" before view
  before=$(stat -c %.9Y "$session")
  view=$(view_in "$opened")
  view_corner "$opened"
  xdotool mousemove $((view_x + 300)) $((view_y + 410)) click 1
  timeout 10 xdotool windowfocus --sync "$view" || echo "$e2e_script: $entry: the view's window did not report the focus within 10 s"
  xdotool key ctrl+s
  for _ in $(seq 1 300); do
    if [ "$(stat -c %.9Y "$session")" != "$before" ]; then
      echo "$e2e_script: $entry: Ctrl+S in the plug-in's editor saved the session"
      return 0
    fi
    sleep 0.1
  done
  fail_shown "$entry: Ctrl+S with the keyboard focus in the plug-in's editor did not save the session within 30 s"
}

# transport_from_editor <entry>: with the keyboard focus still on the plug-in's view (Ctrl+S went
# there last), Space starts Ardour's transport and Space again stops it, each within 30 s, as
# Ardour tells it on its OSC surface. The transport stands before (a bounded wait too: the surface
# starts with the session).
transport_from_editor() {
  local entry=$1 told
  told=$(python3 "$lib/ardour_transport.py" "$osc_url" stopped 30) \
    || fail_shown "$entry: before Space, Ardour's transport did not tell that it stands: $told"
  xdotool key space
  told=$(python3 "$lib/ardour_transport.py" "$osc_url" rolling 30) \
    || fail_shown "$entry: Space with the keyboard focus in the plug-in's editor did not start Ardour's transport: $told"
  echo "$e2e_script: $entry: Space in the plug-in's editor started Ardour's transport ($told)"
  xdotool key space
  told=$(python3 "$lib/ardour_transport.py" "$osc_url" stopped 30) \
    || fail_shown "$entry: Space again in the plug-in's editor did not stop Ardour's transport: $told"
  echo "$e2e_script: $entry: Space again stopped it ($told)"
}

step=1
for entry in "${order[@]}"; do
  [ "$step" -gt 1 ] && close_editor "$previous"
  open_and_check "$entry" "$step"
  save_from_editor "$entry"
  transport_from_editor "$entry"
  previous=$entry
  step=$((step + 1))
done
[ "${#order[@]}" = 1 ] && cp "$work/$shot" "$work/editor.png"
# A second instance in the process (the second entry's) logs the count of instances already
# running at the error level, as it always does; every other error counts.
if grep -h '| error ' "$work"/plugin*.log 2> /dev/null \
  | grep -v -e 'JUCE already initialized, [0-9]* running\.' -e 'JUCE shutdowned asked, still [0-9]* running\.'; then
  fail_shown "the plug-in logged errors in Ardour (above)"
fi
# A call the plug-in's message thread did not take is said in Ardour's log (where the toolkit's
# log goes) or in the plug-in's.
if grep -h 'did not take the call' "$work/ardour.txt" "$work"/plugin*.log 2> /dev/null; then
  fail_shown "the plug-in's message thread did not take a call (above)"
fi
echo "$e2e_script: Ardour 7's GUI opened the plug-in's editors from the Mixer, in the order ${order[*]}: each view showed at 1184x920, the panel drawn"
