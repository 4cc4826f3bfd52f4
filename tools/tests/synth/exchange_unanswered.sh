#!/bin/bash
# An exchange with the synthesizer that it leaves unanswered, as a user meets it (run under
# with_simulator.sh): the panel ends holding what the synthesizer holds, never a sound that did not
# arrive, and the header says so while it does not answer.
#   next-stall     Connect; the synthesizer stalls; the header's Next, and once its write has
#                  reached the synthesizer, Next again (quick Nexts: the newer write stops the
#                  first); the first write goes unanswered and the header says, within 7 s of the
#                  second Next (the first write's own bound, not both writes'), that the
#                  synthesizer does not answer; the stall ends: the write goes again and the
#                  synthesizer takes the last preset.
#   library-drop   Connect; the synthesizer loses its next three answers (the acknowledgements of
#                  the write's first frames); a Library double-click: the write sends its first
#                  frames again and the synthesizer takes the preset.
#   connect-stall  The synthesizer (its cutoff turned, its MIDI input channel set to 6) stalls;
#                  Connect: the header says the sound is being read, then that the synthesizer
#                  does not answer, and keeps saying so while the read and the settings' request
#                  are asked again and left unanswered; the stall ends: both go again, and only
#                  once both are in does the header say "Synthesizer connected", the panel
#                  holding the synthesizer's sound and its settings.
#   takeover-stall Instance 1 takes the synthesizer from instance 0, whose sound the synthesizer
#                  then loses (its cutoff turned); the synthesizer stalls; instance 0's Connect
#                  takes it back and sends its sound: the header says so (not that it reads),
#                  then that the synthesizer does not answer; the stall ends: the synthesizer
#                  takes instance 0's sound.
#   connect-stall-prev  The synthesizer stalls; Connect: its sound is not read; the header's
#                  Previous loads a library preset; the stall ends: the synthesizer takes that
#                  preset, and the panel keeps it as the library's (its bank, not the "User" of a
#                  copy read back from the synthesizer, which the read asked again once brought).
#   next-connect   A slow link (the synthesizer's answers late); Connect, and once the read of
#                  the synthesizer's sound is on its way (its first answer came), the header's
#                  Next: the exchange ends with the header on the preset Next chose ("Acid Line"),
#                  which the synthesizer then holds; the read's end once put its sound back over
#                  the click.
#   librarian-stall  Connect; the synthesizer stalls; the header's Librarian reads the memory:
#                  the read goes unanswered and the header says that the synthesizer does not
#                  answer (beside the Librarian's "Loading failed"); the stall ends: the header
#                  says "Synthesizer connected" again.
#   librarian-save-stall  Connect; the Librarian reads the memory; "Save Current Preset Here" on
#                  slot A1 of bank 1 while the synthesizer stalls: the write goes unanswered, the
#                  user is told that whether the memory changed is not known, and the header says
#                  that the synthesizer does not answer; the stall ends: the same save is written
#                  into the slot, and nothing more is told.
# Each ends with the panel's Steiner Cutoff and the synthesizer's NRPN 24 in agreement. The waits
# are the host's bounded ones (log lines, the simulator's log); no fixed sleep.
# Usage: exchange_unanswered.sh <test host> <bundle> <work folder> <case>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
case_name=$4
logging_copy "$bundle" "midi info" "preset info" "database notice"
trap keep_simulator_log EXIT
written="memory: preset written to bank 127 program 127"
status='\[Exchange Status\] '
# The start frame of a block's write, as the synthesizer gets it.
start_frame='IN  F0 00 20 6B .. .. 00 00 15 F7'
# Places at 100 %: Connect (1128, 20); the welcome question's "No" (636, 502), its box over
# (600, 420) until it goes; the header's Next (279, 20), Library button (643, 20) and Librarian
# button (735, 20); the library page's row 8 (Radio Static) at (100, 579), 4A505C when current.
welcome=(click 636,502 expect-pixel 600,420=1B1D22)
# The welcome question, where an instance's editor asks it.
welcome_if=(click-if-pixel 600,420=262A31/1B1D22 636,502)
ready=(expect-file-line "$log" "The preset library is ready" editor open.png "${welcome[@]}")
# The header's connection status (852, 4, 226 x 32) shows a new text since the last mark-screen.
header_changed=(expect-changed 852,4,226,32)
case "$case_name" in
  next-stall)
    steps=("${ready[@]}" click 1128,20 "${synth_ready[@]}" sim-sync
      sim "fault stall on" file-mark "$log" mark-screen sim-mark click 279,20 sim-log "$start_frame" click 279,20
      expect-file-line-within 7000 "$log" "${status}The synthesizer does not answer: the panel's sound is not on it yet"
      "${header_changed[@]}" editor unanswered.png sim "fault stall off" sim-mark file-mark "$log"
      sim-log "$written" expect-file-line "$log" "${status}\(the connection's own\)")
    ;;
  next-connect)
    steps=("${ready[@]}" sim "fault delay 20" sim-mark file-mark "$log" click 1128,20
      expect-file-line "$log" "${status}Connecting: reading the synthesizer's sound" sim-log "OUT F0" click 279,20
      expect-file-line "$log" "PreviousNextReloadTimer Selected : .*Acid Line"
      expect-file-line "$log" "${status}\(the connection's own\)" sim "fault delay 0")
    ;;
  librarian-stall)
    steps=("${ready[@]}" click 1128,20 "${synth_ready[@]}" sim-sync
      sim "fault stall on" file-mark "$log" mark-screen click 735,20
      expect-file-line "$log" "${status}The synthesizer does not answer$" "${header_changed[@]}" editor unanswered.png
      sim "fault stall off" file-mark "$log" expect-file-line "$log" "${status}\(the connection's own\)")
    ;;
  librarian-save-stall)
    # Slot A1 of bank 1 at (129, 141); its menu opens at the pointer, its last entry, "Save
    # Current Preset Here", at (213, 246); the save form's name (654, 345), sound designer
    # (654, 453) and "Save" (782, 602), E8A33D at (800, 595) while it shows; the message popup's
    # left border (392, 460) while it shows, its "Ok" at (731, 510). The memory's read ends with bank 8's last program.
    # A saved name is new each time (the library would ask before it overwrites one).
    save_here_as=(right-drag 129,141 0,0 click-in-menu 213,246 expect-pixel 800,595=E8A33D
      click 654,453 key ctrl+a type "Ada" click 654,345 key ctrl+a type)
    steps=("${ready[@]}" click 1128,20 "${synth_ready[@]}" sim-sync sim "store 0 0 Before"
      sim-mark click 735,20 sim-log "IN  F0 00 20 6B 07 01 .. 03 19 07 5F 00" "${save_here_as[@]}" "Saved Here"
      sim "fault stall on" file-mark "$log" mark-screen click 782,602
      expect-file-line "$log" "The Quartonyx did not answer: whether its memory changed as asked is not known"
      expect-pixel 392,460=E8A33D expect-file-line "$log" "${status}The synthesizer does not answer$"
      "${header_changed[@]}" editor unanswered.png click 731,510 expect-not-pixel 392,460=E8A33D
      sim "fault stall off" file-mark "$log" expect-file-line "$log" "${status}\(the connection's own\)"
      "${save_here_as[@]}" "Saved Again" sim-mark click 782,602 sim-log "memory: preset written to bank 0 program 0")
    ;;
  library-drop)
    steps=("${ready[@]}" click 1128,20 "${synth_ready[@]}" sim-sync click 643,20
      sim "fault drop 3" sim-mark file-mark "$log" double-click 100,579 expect-pixel 700,579=4A505C
      sim-log "fault: dropped" sim-log "$written")
    ;;
  connect-stall)
    asked="\[SynthAnswerWatch\] the read of its sound is asked again"
    steps=(sim "poke 24 3000" sim "global 0 5" "${ready[@]}" sim "fault stall on" file-mark "$log" mark-screen
      click 1128,20
      expect-file-line "$log" "${status}Connecting: reading the synthesizer's sound" "${header_changed[@]}"
      mark-screen expect-file-line "$log" "${status}The synthesizer does not answer: its sound is not read yet"
      "${header_changed[@]}" editor unanswered.png
      expect-file-line "$log" "does not answer: the request of its global settings is asked again"
      file-mark "$log" expect-file-line "$log" "$asked" file-mark "$log" expect-file-line "$log" "$asked"
      sim "fault stall off" file-mark "$log"
      expect-file-line "$log" "${status}\(the connection's own\)" expect-between Steiner_Cutoff=0.18:0.19)
    ;;
  takeover-stall)
    steps=("${ready[@]}" click 1128,20 "${synth_ready[@]}" close-editor
      add-instance use 1 editor second.png "${welcome_if[@]}" click 1128,20 "${synth_ready[@]}" close-editor
      use 0 editor back.png "${welcome_if[@]}" expect-pixel 1100,12=E8A33D sim "poke 24 3000"
      sim "fault stall on" file-mark "$log" mark-screen click 1128,20
      expect-file-line "$log" "${status}Connecting: sending the panel's sound" "${header_changed[@]}"
      mark-screen expect-file-line "$log" "${status}The synthesizer does not answer: the panel's sound is not on it yet"
      "${header_changed[@]}" editor unanswered.png sim "fault stall off" sim-mark file-mark "$log"
      sim-log "$written" expect-file-line "$log" "${status}\(the connection's own\)")
    ;;
  connect-stall-prev)
    steps=("${ready[@]}" sim "fault stall on" file-mark "$log" click 1128,20
      expect-file-line "$log" "${status}The synthesizer does not answer: its sound is not read yet"
      click 249,20 expect-file-line "$log" "PreviousNextReloadTimer Selected : .*Acid Line" sim-mark file-mark "$log"
      sim "fault stall off" sim-log "$written" expect-file-line "$log" "${status}\(the connection's own\)"
      sim-sync sim-sync sync save after.bin)
    ;;
  *) fail "no case $case_name" ;;
esac
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" "$host" "$copy" "${steps[@]}" \
  sim-sync list sim "peek 24" editor after.png close-editor > run.txt 2>&1 \
  || { cat run.txt >&2; tail -n 60 "$log" >&2; fail "the host's commands failed"; }
grep -q 'editor: no X display' run.txt && { echo "editor: no X display"; exit 0; }
panel=$(awk -F'\t' '$2 == "Steiner Cutoff" || $2 == "Steiner_Cutoff" { print $3; exit }' run.txt)
synth=$(awk -F'\t' '$1 == "sim" && $2 ~ /^[0-9]+$/ { print $2 }' run.txt | tail -n 1)
[ -n "$panel" ] && [ -n "$synth" ] || { cat run.txt >&2; fail "no cutoff read from the panel or the synthesizer"; }
echo "the panel's Steiner Cutoff $panel, the synthesizer's NRPN 24 $synth (of 16383)"
awk -v p="$panel" -v w="$synth" 'BEGIN { d = p * 16383 - w; exit (d < -3 || d > 3) ? 1 : 0 }' \
  || fail "the panel shows a cutoff the synthesizer does not hold"
case "$case_name" in
  librarian-save-stall)
    told=$(grep -c "The Quartonyx did not answer" "$log" || true)
    [ "$told" = 1 ] || fail "the unanswered save was told $told times (once, and not the answered one)"
    ;;
  next-stall)
    grep -q "no acknowledgement of packet 0/3 within" "$log" || fail "the write's start frame was not sent again"
    ;;
  next-connect)
    shown=$(grep -o 'The header of slot 0 shows ".*"' "$log" | tail -n 1)
    [ "$shown" = 'The header of slot 0 shows "Acid Line"' ] || fail "the header ends on ${shown#*shows }, not on the preset Next chose"
    ;;
  library-drop)
    grep -q "no acknowledgement of packet 0/3 within" "$log" || fail "the write's start frame was not sent again"
    if grep -q "${status}The synthesizer does not answer" "$log"; then
      fail "three lost answers made the write fail"
    fi
    ;;
  connect-stall-prev)
    # The saved state's preset is the library's: its bank and type, not a read-back copy's.
    lib=$(dirname "$0")/../lib
    python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import readback; d = readback.state_data(sys.argv[2]); sys.exit(0 if d.count(b"Factory 3.0") and d.count(b"Plucked Bass") else 1)' \
      "$lib" "$work/after.bin" || fail "the panel holds Acid Line as the synthesizer's copy (bank User), not the library's"
    ;;
  connect-stall)
    # Nothing said "connected" (the status's own text) before the read came in, nor before the
    # settings did, although the stall outlasted the first asks again.
    first_own=$(grep -n "${status}(the connection's own)" "$log" | head -n 1 | cut -d: -f1)
    reading=$(grep -n "${status}Connecting" "$log" | head -n 1 | cut -d: -f1)
    back=$(grep -n "The synthesizer answers again" "$log" | head -n 1 | cut -d: -f1)
    settings=$(grep -n "\[Global Settings\] the synthesizer's settings are read" "$log" | head -n 1 | cut -d: -f1)
    [ -n "$reading" ] && [ -n "$first_own" ] && [ "$reading" -lt "$first_own" ] \
      || fail "the header did not say the sound was being read before it said connected"
    [ -n "$back" ] && [ "$back" -lt "$first_own" ] || fail "the header said connected while the synthesizer stalled"
    [ -n "$settings" ] && [ "$settings" -lt "$first_own" ] \
      || fail "the header said connected before the synthesizer's settings were read"
    # The MIDI input channel the synthesizer holds (setting 0, item 5: channel 6) reached the panel.
    channel=$(grep -n "\[Global Settings\] the synthesizer's setting 0 is 5$" "$log" | head -n 1 | cut -d: -f1)
    [ -n "$channel" ] && [ "$channel" -lt "$first_own" ] \
      || fail "the panel did not take the synthesizer's MIDI input channel before it said connected"
    ;;
  takeover-stall)
    # From the take-over Connect on, the header never said that it reads the synthesizer's sound.
    sending=$(grep -n "${status}Connecting: sending the panel's sound" "$log" | head -n 1 | cut -d: -f1)
    if tail -n +"$sending" "$log" | grep -q "${status}Connecting: reading the synthesizer's sound"; then
      fail "the take-over Connect said it reads the synthesizer's sound while it sends the panel's"
    fi
    ;;
esac
echo "exchange_unanswered $case_name: the panel and the synthesizer agree"
