# Sourced by the checks with two host programs beside one simulated synthesizer, after e2e_start
# (which sets host, bundle and work): the header's places, the homes of host A and host B (each its
# own library and settings, one user's runtime folder) and their first starts, which answer the
# welcome question so that the runs see the panel.
# Places at 100 %: the welcome question's box (600, 420) while it shows and its "No" (636, 502);
# the header's amber E8A33D at (1100, 12) while Connect is offered.
welcome=(click-if-pixel 600,420=262A31/1B1D22 636,502)
connected=(expect-not-pixel 1100,12=E8A33D)
inactive=(expect-pixel 1100,12=E8A33D)
# wait_file <file>: waits (at most 120 s) until a host has written the file.
wait_file() {
  for _ in $(seq 2400); do
    [ -e "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
# tell_hosts: on a failure, what host A and host B printed (a.out, b.out) and the lines of their
# logs ($log_a, $log_b, from host_copies) on the keyboard and the synthesizer's hold.
tell_hosts() {
  local side out log
  for side in a b; do
    out=$side.out
    [ $side = a ] && log=${log_a:-} || log=${log_b:-}
    echo "--- host ${side^^}" >&2
    cat "$out" >&2 2> /dev/null || true
    if [ -n "$log" ]; then
      grep -a "keyboard\|another program\|let go\|holder" "$log" >&2 || true
    fi
  done
}
# kbd_frames <text>: the text as the keyboard's frames carry it, in the keyboard log's hex.
kbd_frames() {
  printf '%s' "$1" | od -An -tx1 | tr 'a-f' 'A-F' | xargs
}
# kbd_received <keyboard log> <text>: the lines of the log (each begins with its time in ms) of
# the frames the keyboard received that carry the text; fails when there is none.
kbd_received() {
  grep "^ *[0-9]* IN .*$(kbd_frames "$2")" "$1"
}
home_a=(env XDG_DATA_HOME="$work/a/data" XDG_CONFIG_HOME="$work/a/config")
home_b=(env XDG_DATA_HOME="$work/b/data" XDG_CONFIG_HOME="$work/b/config")
"${home_a[@]}" "$host" "$bundle" editor a-first.png "${welcome[@]}" close-editor > a-first.out 2>&1 \
  || { cat a-first.out >&2; fail "host A's first start did not open its editor"; }
"${home_b[@]}" "$host" "$bundle" editor b-first.png "${welcome[@]}" close-editor > b-first.out 2>&1 \
  || { cat b-first.out >&2; fail "host B's first start did not open its editor"; }
