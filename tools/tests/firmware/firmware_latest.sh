#!/usr/bin/env bash
# The firmware update to the latest firmware from a resources server over HTTPS, end to end (run
# under with_simulator.sh with --firmware 3.0.9): the loopback server runs as a process of its own
# with a certificate of an authority made here; the user's update settings alone
# ($XDG_CONFIG_HOME/Korvane/UpdateManager.json, as the README documents them) name the server and
# trust that authority, over the default the bundle ships. The server's log of requests is
# counted. The runs:
#   latest     the popup shows "Update To Latest"; a click downloads 3.2.0, checks it against the
#              server's size and checksum and flashes it: "Firmware update success.", the simulator
#              and the view at 3.2.0, an edit reaching the synthesizer; the server saw one listing
#              for 3.0.9, one download and one listing for 3.2.0, none repeated.
#   tampered   the served package differs from its description (one byte): its checksum refuses
#              it after its one download (the popup's status line: "Firmware download failed: bad
#              checksum."), nothing of it is kept, no DFU request reaches the simulator, which
#              stays at 3.0.9, and the server is not asked again.
#   untrusted  the server shows a certificate of another authority: the editor refuses it with the
#              verification error, which the popup's status line says; no request is ever
#              answered, no update is offered.
#   unreachable the settings name a server where none listens: the status line says the look-up
#              cannot connect, no update is offered.
#   period     with a look-up period of 1 s: one look-up a period while the synthesizer is there,
#              none while it is unplugged (5 s), one at once when it is back.
#   backoff    with a look-up period of 1 s, the settings name a port where nothing listens yet:
#              the pause after each failed look-up at least doubles (five of them), one log line
#              says that the look-up fails; once the server answers on that port (a relay to it),
#              one line says so and the server sees the look-up.
#   silent     the settings name a server that takes the connection and never answers: the popup
#              says that it did not answer within its time.
# Usage: firmware_latest.sh latest|tampered|untrusted|unreachable|period|backoff|silent <test host> <bundle> <qnx-fwpack> <qnx-loopback-server>
#        <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
here=$(cd "$(dirname "$0")" && pwd)
mode=$1
host=$2
bundle=$3
fwpack=$4
serverexe=$5
work=$6
fresh_folder "$work"
server_pid=
helper_pids=
finish() {
  [ -f relay.pid ] && helper_pids="$helper_pids $(cat relay.pid)"
  for pid in $helper_pids; do
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null && wait "$server_pid" 2> /dev/null
  keep_simulator_log
  rm -f "$work"/ca/*.key
}
trap finish EXIT
fail() {
  echo "firmware_latest ($mode): $*" >&2
  [ -f plugin.log ] && tail -n 40 plugin.log >&2
  [ -f requests.log ] && { echo "--- the server's requests:" >&2; cat requests.log >&2; }
  exit 1
}

# The run's certification authorities: the trusted one and another, each with a certificate for
# 127.0.0.1. No key outlives the run.
mkdir -m 700 ca
authority() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "ca/$1-ca.key" \
    -out "ca/$1-ca.pem" -days 2 -subj "/CN=$2" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2> /dev/null
  printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n' \
    > "ca/$1.ext"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "ca/$1.key" -out "ca/$1.csr" \
    -subj /CN=127.0.0.1 2> /dev/null
  openssl x509 -req -in "ca/$1.csr" -CA "ca/$1-ca.pem" -CAkey "ca/$1-ca.key" -CAcreateserial -out "ca/$1.pem" \
    -days 1 -extfile "ca/$1.ext" 2> /dev/null
}
authority test "Quartonyx Test CA"
authority foreign "Somebody Else CA"

# The package and its description; the tampered run serves other bytes of the same size.
"$fwpack" good.qxf --version 3.2.0 --size 60000
size=$(stat -c %s good.qxf)
checksum=$(md5sum good.qxf | cut -d' ' -f1)
cp good.qxf served.qxf
if [ "$mode" = tampered ]; then
  printf '\x5a' | dd of=served.qxf bs=1 seek=$((size / 2)) conv=notrunc status=none
  cmp -s good.qxf served.qxf && fail "the package was not tampered with"
fi
listing=/api/resources/firmware/quartonyx/latest
package=/firmware/Quartonyx-3.2.0.qxf
cat > latest.json <<JSON
{"resources": [{"product_sku": "quartonyx", "name": "Quartonyx firmware", "version": "3.2.0",
  "permalink": "{base}$package", "checksum": "$checksum", "size": "$size",
  "resources_site_link": "https://example.invalid/fw"}]}
JSON
identity=test
[ "$mode" = untrusted ] && identity=foreign
"$serverexe" --certificate "ca/$identity.pem" --key "ca/$identity.key" --request-log requests.log \
  --json "$listing=latest.json" --file "$package=served.qxf" > server.out 2>&1 &
server_pid=$!
for _ in $(seq 200); do
  grep -q '^ready ' server.out 2> /dev/null && break
  sleep 0.05
done
grep -q '^ready ' server.out || fail "the server did not start: $(cat server.out)"
address=$(sed -n 's/^ready //p' server.out)
# Nothing listens on port 1 of the loopback.
[ "$mode" = unreachable ] && address=https://127.0.0.1:1
# A free port of the loopback (nothing listens there until the backoff run starts a relay on it),
# and a server that takes connections and never answers.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
if [ "$mode" = backoff ]; then
  relay_port=$(free_port)
  address=https://127.0.0.1:$relay_port
fi
if [ "$mode" = silent ]; then
  python3 -c '
import socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print("ready https://127.0.0.1:%d" % listener.getsockname()[1], flush=True)
held = []
while True:
    held.append(listener.accept()[0])
' > silent.out 2>&1 &
  helper_pids="$helper_pids $!"
  for _ in $(seq 200); do
    grep -q '^ready ' silent.out 2> /dev/null && break
    sleep 0.05
  done
  address=$(sed -n 's/^ready //p' silent.out)
  [ -n "$address" ] || fail "the silent server did not start"
fi

# The user's settings: the server and the authority trusted besides the system's.
mkdir -p config/Korvane
cat > config/Korvane/UpdateManager.json <<JSON
{ "server": "$address", "trusted_certificates": ["$work/ca/test-ca.pem"] }
JSON

# A copy of the bundle with a log and the server; one look-up per ten minutes (but for the period
# run), so that every request beyond the first has a cause.
period=600000
case $mode in period | backoff) period=1000 ;; esac
copy="$work/$(basename "$bundle")"
. "$(dirname "${BASH_SOURCE[0]}")/../lib/bundle_copy.sh"
copy_bundle "$bundle" "$copy"
cat > "$copy/Contents/Resources/log.conf" <<CONF
OutputFile $work/plugin.log
ExtendedFilename 0
update info
update_manager info
web info
init info
usb info
gui notice
internal warning
CONF
# The bundle names its own default server; the user's settings replace it.
grep -q '"server": "https://' "$copy/Contents/Resources/UpdateManager.json" || fail "the bundle ships no default server"
cat > "$copy/Contents/Resources/firmware_update.json" <<JSON
{ "check_period_ms": $period, "restart_wait_ms": 20000, "restart_poll_ms": 50, "detection_delay_ms": 500 }
JSON
count() { grep -c "^[0-9]* GET $1\$" requests.log || true; }
# Runs the command in the background once the plug-in's log matches the pattern, then makes the
# file (play-until waits for it, 60 s at most); the file is made after 60 s in any case.
when_logged() {
  local pattern=$1 file=$2 action=$3
  (
    for _ in $(seq 600); do
      grep -Eq "$pattern" plugin.log 2> /dev/null && { eval "$action"; break; }
      sleep 0.1
    done
    touch "$file"
  ) &
  helper_pids="$helper_pids $!"
}
failed_look_ups() { cat plugin.log 2> /dev/null | grep -c "Request URI: $listing" || true; }
# The popup's status line (16, 104, 408 x 18 in it) shows a line of text (QNX_TEXT E6E8EC).
status_shown() {
  local pixels
  pixels=$(python3 "$here/../lib/png_area.py" "$1" "388,464,408,18 near E6E8EC 60")
  [ "$pixels" -ge 40 ] || fail "the popup's status line is empty in $1 ($pixels text pixels)"
}

# Window pixels (see firmware_update.sh): the popup at (372, 360); "Update To Latest" (154, 170,
# 130 x 26 in it) shows the button colour (QNX_CELL 2D323B) at (600, 535) when offered, else the
# popup's background (262A31); the bar's right end at (740, 501) (QNX_ACCENT E8A33D when full).
offer=600,535
tolatest=591,543
run() { XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" "$host" "$copy" "$@"; }
case $mode in
latest)
  # The new version is looked up once more (the server's second listing) after the success.
  run expect-pixel 492,395=262A31 expect-pixel $offer=2D323B editor offered.png sim-mark file-mark requests.log \
    click $tolatest sim-log "USB enter DFU" sim-log "USB image 0 programmed" \
    expect-file-line plugin.log 'Firmware updater shows "Firmware update success."' expect-pixel 740,501=E8A33D \
    editor success.png sim-status deviceRelease 12800 12800 expect-pixel $offer=262A31 \
    expect-file-line requests.log "GET $listing\$" "${synth_ready[@]}" \
    sim-mark process 10 set Steiner_Cutoff=0.77 process 4 sim-log "IN  B0 62 18" close-editor
  grep -q "Firmware download started" plugin.log || fail "no download started"
  grep -q 'Firmware updater shows "Firmware update success."' plugin.log || fail "no success shown"
  grep -q "Firmware updater: synthesizer firmware 3.2.0" plugin.log || fail "the view did not show 3.2.0"
  [ "$(count $listing)" = 2 ] || fail "$(count $listing) listings: one for 3.0.9 and one for 3.2.0 were expected"
  [ "$(count $package)" = 1 ] || fail "$(count $package) downloads of the package, one was expected"
  [ "$(wc -l < requests.log)" = 3 ] || fail "other requests than the listings and the download"
  echo "firmware_latest: 3.2.0 downloaded over HTTPS, checked and flashed; 2 listings and 1 download"
  ;;
tampered)
  run expect-pixel $offer=2D323B editor offered.png sim-mark mark-screen click $tolatest \
    expect-file-line plugin.log 'Firmware updater shows "Firmware download failed: bad checksum."' \
    expect-changed 388,464,408,18 sim-silent "USB enter DFU" editor refused.png \
    sim-status deviceRelease 12297 12297 expect-pixel $offer=2D323B \
    close-editor
  grep -q "Bad checksum for .*/Quartonyx-3.2.0.qxf" plugin.log || fail "the tampered package was not refused for its checksum"
  grep -q 'Firmware updater shows "Firmware download failed: bad checksum."' plugin.log || fail "the refusal was not shown"
  status_shown refused.png
  if grep -q 'Firmware updater shows "Firmware update success."' plugin.log; then fail "success shown"; fi
  [ -z "$(find cache -name '*.qxf*' 2> /dev/null)" ] || fail "the refused download was kept: $(find cache -name '*.qxf*')"
  [ "$(count $package)" = 1 ] || fail "$(count $package) downloads of the package, one was expected"
  [ "$(count $listing)" = 1 ] || fail "$(count $listing) listings, one was expected"
  echo "firmware_latest: a package that differs from its description is refused and nothing flashed"
  ;;
untrusted)
  # The status line keeps the refusal: it is looked at once the editor has long been up.
  run expect-pixel 492,395=262A31 expect-pixel $offer=262A31 wait 4000 editor untrusted.png close-editor
  grep -q "Certificate rejected: .*(error [0-9]*, depth 0), issuer .*Somebody Else CA" plugin.log \
    || fail "the foreign certificate was not refused with its verification error"
  [ ! -s requests.log ] || fail "a request went through the foreign server"
  grep -q 'Firmware updater shows "Certificate refused: unable to get local issuer certificate."' \
    plugin.log || fail "the popup does not say that the certificate was refused"
  status_shown untrusted.png
  echo "firmware_latest: a server of another authority is refused with its verification error, said in the popup"
  ;;
unreachable)
  run expect-pixel 492,395=262A31 expect-pixel $offer=262A31 wait 4000 editor unreachable.png close-editor
  grep -q 'Firmware updater shows "Server out of reach: Connection refused."' plugin.log \
    || fail "the popup does not say that the server cannot be reached"
  status_shown unreachable.png
  echo "firmware_latest: a server out of reach is said in the popup"
  ;;
period)
  # Three look-ups while the synthesizer is there, one after it is back; the five seconds it is
  # away are the pause the look-ups must keep.
  look_up=(file-mark requests.log expect-file-line requests.log "GET $listing\$")
  run editor period.png "${look_up[@]}" "${look_up[@]}" "${look_up[@]}" "${look_up[@]}" \
    sim unplug wait 5000 sim replug "${look_up[@]}" close-editor
  python3 - requests.log "$listing" <<'PY' || fail "the look-ups do not follow the period and the synthesizer"
import sys
lines = [line.split() for line in open(sys.argv[1])]
assert all(method == 'GET' and path == sys.argv[2] for _, method, path in lines), 'not only look-ups'
times = [int(ms) / 1000.0 for ms, _, _ in lines]
gaps = [b - a for a, b in zip(times, times[1:])]
away = [i for i, gap in enumerate(gaps) if gap >= 4.0]
assert len(away) == 1, 'one pause while unplugged expected: %s' % gaps
before, after = away[0] + 1, len(times) - away[0] - 1
assert before >= 3 and after >= 1, (before, after, gaps)
assert all(0.8 <= gap <= 2.5 for i, gap in enumerate(gaps) if i != away[0]), 'not one a period: %s' % gaps
print('look-ups: %d while there, none for %.1f s while unplugged, %d after' % (before, gaps[away[0]], after))
PY
  echo "firmware_latest: one look-up a period while the synthesizer is there, none while it is away"
  ;;
backoff)
  # Five failed look-ups, then a relay to the server on the port the settings name.
  server_port=$(sed -n 's/^ready https:\/\/127.0.0.1://p' server.out)
  cat > relay.py <<PY
import socket, threading
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", $relay_port))
listener.listen(16)
def pipe(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
while True:
    client = listener.accept()[0]
    upstream = socket.create_connection(("127.0.0.1", $server_port))
    threading.Thread(target=pipe, args=(client, upstream), daemon=True).start()
    threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
PY
  (
    for _ in $(seq 600); do
      [ "$(failed_look_ups)" -ge 5 ] && break
      sleep 0.1
    done
    python3 relay.py &
    echo $! > relay.pid
    touch relayed
  ) &
  helper_pids="$helper_pids $!"
  when_logged "answered again after" answered true
  run editor backoff.png play-until relayed play-until answered close-editor
  [ "$(grep -c 'The latest firmware cannot be looked up: server out of reach: Connection refused' plugin.log)" = 1 ] \
    || fail "not one log line that the look-up fails"
  [ "$(grep -c 'The resources server answered again after [0-9]* failed look-ups of the latest firmware' plugin.log)" = 1 ] \
    || fail "not one log line that the server answers again"
  [ "$(count $listing)" -ge 1 ] || fail "the server saw no look-up once it answered"
  python3 - plugin.log "$listing" <<'PY' || fail "the look-ups without the server do not back off"
import sys
times = [int(line.split('|')[1]) / 1000.0 for line in open(sys.argv[1]) if 'Request URI: ' + sys.argv[2] in line]
gaps = [b - a for a, b in zip(times, times[1:])][:4]
assert len(gaps) == 4, times
assert gaps[0] >= 0.8, gaps
assert all(b >= 1.6 * a for a, b in zip(gaps, gaps[1:])), 'the pauses do not double: %s' % gaps
print('pauses between failed look-ups: %s s' % ', '.join('%.1f' % g for g in gaps))
PY
  echo "firmware_latest: the look-up backs off while the server cannot be reached, one log line each way"
  ;;
silent)
  when_logged 'Firmware updater shows ".*did not answer within' said true
  run editor silent-start.png mark-screen play-until said expect-changed 388,464,408,18 editor silent.png close-editor
  grep -q 'Firmware updater shows "The server did not answer within 10 s."' plugin.log \
    || fail "the popup does not say that the server did not answer: $(grep 'Firmware updater shows' plugin.log)"
  if grep -q 'No certificate available' plugin.log; then fail "a silent server is reported as a certificate fault"; fi
  status_shown silent.png
  echo "firmware_latest: a server that never answers is said in the popup to be silent"
  ;;
*)
  fail "unknown mode"
  ;;
esac
