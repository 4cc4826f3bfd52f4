#!/usr/bin/env python3
"""Waits until Ardour's transport rolls or stands, as Ardour itself reports it over its OSC
surface: /transport_speed asked every 0.1 s, Ardour's answer (/transport_speed and the speed) read
back on the asking socket (the surface's "address-only" off: Ardour answers where it was asked
from). The surface's address is the one Ardour wrote into its osc_url file (it takes the first
free port from 3819 on, so another Ardour on the machine may hold 3819).
Usage: ardour_transport.py <osc_url file> rolling|stopped <bound in seconds>
Exits 0 once the transport is as asked (the speed printed), 1 when the bound passed first (the last
speed heard, or that Ardour answered nothing, printed), 2 on a bad call or no address."""
import socket
import struct
import sys
import time
from urllib.parse import urlparse


def padded(data):
    """An OSC string: its bytes, a NUL, padded with NULs to a multiple of four."""
    data += b"\0"
    return data + b"\0" * (-len(data) % 4)


def read_string(packet, at):
    end = packet.index(b"\0", at)
    return packet[at:end].decode("ascii", "replace"), end + 1 + (-(end + 1) % 4)


def speed_of(packet):
    """The speed of a /transport_speed answer (a double, or a float), or None."""
    try:
        address, at = read_string(packet, 0)
        tags, at = read_string(packet, at)
        if address != "/transport_speed":
            return None
        if tags == ",d":
            return struct.unpack(">d", packet[at:at + 8])[0]
        if tags == ",f":
            return struct.unpack(">f", packet[at:at + 4])[0]
    except (ValueError, struct.error):
        pass
    return None


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ("rolling", "stopped"):
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    url_file, wanted, bound = sys.argv[1], sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + bound
    url = ""
    # Ardour writes its address when its surface starts (with the session).
    while time.monotonic() < deadline:
        try:
            with open(url_file, encoding="ascii", errors="replace") as f:
                url = f.read().strip()
        except OSError:
            url = ""
        if url:
            break
        time.sleep(0.1)
    parsed = urlparse(url)
    if parsed.scheme != "osc.udp" or parsed.port is None:
        print(f"ardour_transport: Ardour wrote no OSC address into {url_file} within {bound:g} s ({url!r})")
        return 2
    # Ardour's surface listens on every address of the machine: asked on the loopback.
    target = ("127.0.0.1", parsed.port)
    query = padded(b"/transport_speed") + padded(b",")
    last = None
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock:
        sock.bind(("127.0.0.1", 0))
        sock.settimeout(0.1)
        while time.monotonic() < deadline:
            sock.sendto(query, target)
            try:
                while True:
                    speed = speed_of(sock.recv(4096))
                    if speed is not None:
                        last = speed
                        break
            except socket.timeout:
                pass
            if last is not None and (last != 0.0) == (wanted == "rolling"):
                print(f"ardour_transport: the transport is {wanted} (speed {last:g})")
                return 0
            time.sleep(0.1)
    heard = "Ardour answered nothing" if last is None else f"the last speed Ardour told was {last:g}"
    print(f"ardour_transport: the transport was not {wanted} within {bound:g} s ({heard}, {target[0]}:{target[1]})")
    return 1


if __name__ == "__main__":
    sys.exit(main())
