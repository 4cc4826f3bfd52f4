#!/usr/bin/env python3
"""What an end-to-end check reads back after the test host ran.

  readback.py state <state file> <name>...   the named parameters' values in a saved host state,
                                             one "name value" line each (the first occurrence)
  readback.py values <state file>            every value of a saved host state, one "name value"
                                             line each (five decimals), in the state's order
  readback.py modified <state file>          1 when the saved state holds its preset as modified,
                                             else 0
  readback.py nrpn <simulator log> <number>  the last value (0..16383) the simulator received
                                             for that NRPN number, or nothing
  readback.py nrpns <simulator log> <number> every value the simulator received for that NRPN
                                             number, in order, one a line
"""
import re
import sys


def state_data(path):
    state = open(path, "rb").read()
    # The host's state: the component's part in the toolkit's base-64 form ("size.digits", six
    # bits a digit, lowest first); in it every parameter as "<length> <name> <value>".
    found = re.search(rb"<IComponent>(\d+)\.([^<]*)</IComponent>", state)
    if not found:
        sys.exit("no component state in " + path)
    size = int(found.group(1))
    digits = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    data = bytearray(size)
    bit = 0
    for ch in found.group(2).decode():
        value = digits.index(ch)
        for b in range(6):
            if value >> b & 1 and (bit + b) // 8 < size:
                data[(bit + b) // 8] |= 1 << ((bit + b) % 8)
        bit += 6
    return data


def state_values(path, names):
    data = state_data(path)
    for name in names:
        match = re.search(rb"\d " + re.escape(name.encode()) + rb" ([-0-9.e]+)", data)
        print(name, match.group(1).decode() if match else "missing")


def all_values(path):
    # Each entry is "<length> <name> <value>": the length says where the name ends.
    data = state_data(path)
    for found in re.finditer(rb"(\d+) ", data):
        start = found.end()
        end = start + int(found.group(1))
        value = re.match(rb" ([-0-9.e]+)(?=\s|$)", data[end:end + 40])
        name = data[start:end]
        if value and re.fullmatch(rb"[A-Za-z_][\w ]*", name):
            print(name.decode(), "%.5f" % float(value.group(1)))


def modified(path):
    # The flag as a text value after its name: "__STATE__RESERVED__MODIFIED <length> <0|1>".
    match = re.search(rb"__STATE__RESERVED__MODIFIED \d+ ([01])", state_data(path))
    if not match:
        sys.exit("no modified flag in " + path)
    print(match.group(1).decode())


def nrpn_values(path, number):
    # Log lines as "<ms> IN  B0 63 08": numbers 63/62 (MSB/LSB), data 06/26 (MSB/LSB).
    msb = lsb = -1
    data_lsb = 0
    values = []
    for line in open(path, encoding="utf-8", errors="replace"):
        fields = line.split()
        if len(fields) != 5 or fields[1] != "IN" or not fields[2].upper().startswith("B"):
            continue
        controller, value = int(fields[3], 16), int(fields[4], 16)
        if controller == 0x63:
            msb = value
        elif controller == 0x62:
            lsb = value
        elif controller == 0x26:
            data_lsb = value
        elif controller == 0x06 and msb >= 0 and lsb >= 0 and (msb << 7 | lsb) == number:
            values.append(value << 7 | data_lsb)
    return values


def last_nrpn(path, number):
    values = nrpn_values(path, number)
    if values:
        print(values[-1])


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "state":
        state_values(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 3 and sys.argv[1] == "values":
        all_values(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "modified":
        modified(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "nrpn":
        last_nrpn(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "nrpns":
        for value in nrpn_values(sys.argv[2], int(sys.argv[3])):
            print(value)
    else:
        sys.exit(__doc__)
