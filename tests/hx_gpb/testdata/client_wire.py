#!/usr/bin/env python3
"""Hand-encodes client messages from their field tables (number, wire type), without any
schema file or protobuf library, and prints "<case> <hex>" per line. The field numbers here
are typed from the tables, so a renumbered or retyped field in the schema shows as a
difference."""
import sys


def varint(n):
    if n < 0:
        n += 1 << 64  # negative int32/int64: ten bytes, two's complement
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def key(number, wire):
    return varint((number << 3) | wire)


def uint(number, value):  # uint32, uint64, int32, int64, bool, enum
    return key(number, 0) + varint(int(value))


def text(number, value):
    data = value.encode("utf-8") if isinstance(value, str) else value
    return key(number, 2) + varint(len(data)) + data


def sub(number, *fields):
    return text(number, b"".join(fields))


CASES = {
    # Login: 1 client_name, 2 fingerprint, 3 root_free_space, 5 ipAddress, 6 client_version,
    # 7 serial_number.
    "login": [
        text(1, "B\u00fcro-Mac 7"),
        text(2, "8C1F0A4E-52D1-4B3A-9F77-0E6A1B2C3D4E"),
        uint(3, 123456789012),
        text(5, "192.168.10.42"),
        text(6, "5.2.1"),
        text(7, "C02XK1ABJG5H"),
    ],
    # FilesetStatus: 1 fs_revision_id, 2 status, 3 percentage, 5 version, 6 installType,
    # 7 scripts, 8 is_selected_by_default, 9 trigger_association_id.
    # FilesetScriptStatus: 1 file_id, 2 script_path, 3 activation_state, 4 execution_date,
    # 5 exit_code, 6 script_type (Installer = 1).
    "fileset_status": [
        uint(1, 501),
        uint(2, 4),
        uint(3, 100),
        uint(5, 3),
        uint(6, 1),
        sub(7, uint(1, 12), text(2, "/Library/Scripts/post.sh"), uint(3, 4), uint(4, 1700000123), uint(5, -1)),
        sub(7, uint(1, 0), text(2, "/tmp/Office.pkg"), uint(3, 8), uint(4, 1700000200), uint(5, 0), uint(6, 1)),
        uint(8, 0),
        uint(9, 9001),
    ],
    # FileToExecuteArray: 1 filesToExecute. FileToExecute: 1 id, 2 wait, 3 wait_minutes,
    # 4 dos_window, 5 arguments, 6 wait_seconds, 7 env_variables. EnvironmentVariable: 1 name,
    # 2 value.
    "file_to_execute_array": [
        sub(1, uint(1, 12), uint(2, 0), text(5, "--quiet"), text(5, "two words"),
            sub(7, text(1, "HX_MODE"), text(2, "silent"))),
        sub(1, uint(1, 13), uint(3, 2), uint(4, 0), uint(6, 5)),
    ],
}

if __name__ == "__main__":
    for name in sys.argv[1:] or CASES:
        print(name, b"".join(CASES[name]).hex())
