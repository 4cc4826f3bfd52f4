#!/usr/bin/env bash
# Connect beside what a killed simulator left (run under with_simulator.sh): its description and
# its socket file stay in the port folder when it is killed with SIGKILL, and the simulator started
# after it names the same ports. Here that is a description sorted before the running simulator's,
# with its ports, and a socket nobody listens on any more. A plug-in host's new instance clicks
# Connect (1100, 12, E8A33D): the running simulator receives the instance's keep-alive ping and the
# button hides.
# Usage: connect_beside_killed_simulator.sh <test host> <bundle> <work folder>
set -euo pipefail
. "$(dirname "$0")/../lib/e2e_start.sh"
e2e_start "$@"
ports=${QUARTONYX_VIRTUAL_MIDI_DIR:?run under with_simulator.sh}
python3 - "$ports" <<'EOF' || fail "cannot leave a killed simulator's files"
import json, os, socket, sys
ports = sys.argv[1]
with open(os.path.join(ports, "qnx.json")) as f:
    killed = json.load(f)
path = os.path.join(ports, "a-killed.sock")
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(path)
s.listen(1)
s.close()
os.chmod(path, 0o600)
killed.update(id="a-killed", socket="a-killed.sock")
with open(os.path.join(ports, "a-killed.json"), "w") as f:
    json.dump(killed, f)
EOF
"$host" "$bundle" expect-pixel 1100,12=E8A33D sim-mark click 1100,12 sim-log "IN  B0 63 7D" \
  expect-not-pixel 1100,12=E8A33D editor connected.png > connect.out 2>&1 || { cat connect.out >&2; fail "failed"; }
echo "connect_beside_killed_simulator: connected past the killed simulator's files"
