#!/usr/bin/env bash
# A bank saved into by one host program is listed by another host program on the same library at
# once, end to end: host A and host B (another process, on a display of its own) share one user's
# library with the user bank "Bank 2" (Tone 1). Host A opens its library page (its banks row
# lists "Factory 3.0", "Quartonyx 12 Factory 2.0", "Bank 2"); host B opens its own and "Save
# Preset As..." saves the loaded preset as "Tone 2" into the new bank "Bank 3". Host A's banks
# row then lists "Bank 3" without a restart: its watch of the library sees the change.
# Usage: library_bank_two_hosts.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
. "$(dirname "$0")/../lib/library_seed.sh" "$@"
here=$(cd "$(dirname "$0")" && pwd)
seed "Tone 1" "Bank 2" 0.5
cd "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
# Window pixels as in library_bank_instances.sh: the header's Library button at (644, 20), the
# settings menu at (567, 20); (505, 58) is on the panel's MIXER title (E8A33D) while the page is
# closed. On the page the first row's separator line (393E44) at (500, 397); the banks list's
# fourth chip covers (420, 150) with its colour 2D323B (the browser's background 262A31 while
# there is none). The save form: its name (650, 345), bank (600, 381) and "Save" (782, 602),
# (800, 595) E8A33D while the form shows.
page=(click 644,20 expect-not-pixel 505,58=E8A33D expect-pixel 500,397=393E44)
bash "$here/../lib/own_display.sh" "$host" "$bundle" expect-file-line a-ready.txt 1 "${page[@]}" \
  double-click 100,387 sync \
  menu-item "Save Preset As..." click 567,20 expect-pixel 800,595=E8A33D \
  click 650,345 key ctrl+a type "Tone 2" click 600,381 key ctrl+a type "Bank 3" click 782,602 \
  pointer-move 400,880 expect-pixel 800,595=262A31 expect-file-line "$user/Bank 3/Tone 2" "Tone 2" write b-saved.txt 1 \
  expect-file-line a-done.txt 1 close-editor > b.out 2>&1 &
b_pid=$!
a_status=0
"$host" "$bundle" "${page[@]}" expect-pixel 420,150=262A31 write a-ready.txt 1 \
  expect-file-line b-saved.txt 1 expect-pixel 420,150=2D323B editor a-listed.png write a-done.txt 1 \
  close-editor > a.out 2>&1 || a_status=$?
hosts_ended_well ||
  fail "the bank saved by host B was not listed by host A (or a host's commands failed)"
echo "library_bank_two_hosts: host A listed the bank host B saved into, without a restart"
