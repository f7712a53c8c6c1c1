#!/usr/bin/env python3
"""A client monitor of the legacy status protocol: one request per connection.

Request header, 52 bytes big-endian: magic "Kemu", code (4 chars), u32 0, u8 0 + 3 pad,
word0 payload length, word1 parameter, word2 cookie, word3 format, 5 x u32 0.
Reply header, 56 bytes: magic, code, u32 0, u32 0, u8 platform + 3 pad, word0 length,
word1, word2 cookie, word3 format, 5 x u32.

usage: status_monitor.py PORT CODE PARAM COOKIE FORMAT [PAYLOAD_FILE] [--magic XXXX]
                         [--source ADDRESS] [--repeat N]
Prints one JSON object: the reply's fields and its payload as hex, or {"reply": null} when
the daemon answers nothing within 3 s (the connection still open) or closes the connection
without a reply ("open": false); "seconds" is the time from the connect to the end of the
reply. --source connects from that local address (any of 127.0.0.0/8); --repeat sends the
request N times, one connection after the other, and prints one JSON object per line.
"""
import json
import socket
import struct
import sys
import time


def fourcc(text):
    if text.isdigit():
        return int(text)
    return struct.unpack(">I", text.encode("ascii"))[0]


def option(args, name, default):
    if name not in args:
        return default
    i = args.index(name)
    value = args[i + 1]
    del args[i:i + 2]
    return value


def main():
    args = sys.argv[1:]
    magic = option(args, "--magic", "Kemu").encode("ascii")
    source = option(args, "--source", None)
    repeat = int(option(args, "--repeat", "1"))
    port, code, param, cookie, fmt = int(args[0]), fourcc(args[1]), fourcc(args[2]), int(args[3]), int(args[4])
    payload = open(args[5], "rb").read() if len(args) > 5 else b""
    header = magic + struct.pack(">IIB3xIIII5I", code, 0, 0, len(payload), param, cookie, fmt, 0, 0, 0, 0, 0)
    assert len(header) == 52
    for _ in range(repeat):
        exchange(port, source, magic, header + payload)
        sys.stdout.flush()


def exchange(port, source, magic, request):
    started = time.monotonic()
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=30,
                                     source_address=(source, 0) if source else None)
        s.sendall(request)
    except (ConnectionResetError, BrokenPipeError) as error:
        print(json.dumps({"reply": None, "open": False, "bytes": 0, "error": str(error)}))
        return
    s.settimeout(3 if magic != b"Kemu" else 30)
    data = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        if not data:
            print(json.dumps({"reply": None, "open": True}))
            return
    except ConnectionResetError:
        pass
    if len(data) < 56:
        print(json.dumps({"reply": None, "open": False, "bytes": len(data)}))
        return
    (rmagic, rcode, z8, z12, platform, length, w1, rcookie, rfmt, *rest) = struct.unpack(">4sIIIB3xIIII5I", data[:56])
    print(json.dumps({
        "reply": True, "magic": rmagic.decode("latin-1"), "code": struct.pack(">I", rcode).decode("latin-1"),
        "zeros": [z8, z12, w1] + rest, "platform": platform, "length": length, "cookie": rcookie, "format": rfmt,
        "payload": data[56:].hex(), "complete": len(data) - 56 == length,
        "seconds": time.monotonic() - started,
    }))


if __name__ == "__main__":
    main()
