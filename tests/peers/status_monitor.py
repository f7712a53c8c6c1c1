#!/usr/bin/env python3
"""A client monitor of the legacy status protocol: one request per connection.

Request header, 52 bytes big-endian: magic "Kemu", code (4 chars), u32 0, u8 0 + 3 pad,
word0 payload length, word1 parameter, word2 cookie, word3 format, 5 x u32 0.
Reply header, 56 bytes: magic, code, u32 0, u32 0, u8 platform + 3 pad, word0 length,
word1, word2 cookie, word3 format, 5 x u32.

usage: status_monitor.py PORT CODE PARAM COOKIE FORMAT [PAYLOAD_FILE] [--magic XXXX]
                         [--source ADDRESS[,ADDRESS...]] [--target ADDRESS] [--repeat N]
                         [--length N] [--half-close | --reset] [--account UID] [--quiet]
       status_monitor.py hold PORT TARGET SOURCE:COUNT [SOURCE:COUNT...]
Prints one JSON object: the reply's fields and its payload as hex, or {"reply": null} when
the daemon answers nothing within 3 s (the connection still open) or closes the connection
without a reply ("open": false); "seconds" is the time from the connect to the end of the
reply. --source connects from that local address (any of 127.0.0.0/8, or an IPv6 one), from
each of a list in turn; --target connects to that address (default 127.0.0.1); --repeat sends
the request N times, one connection after the other, and prints one JSON object per line;
--length announces that payload length in place of the payload's own; --quiet prints only one
line at the end: {"sent": N, "answered": M}. --half-close shuts the sending side down after the
request (shutdown(SHUT_WR)), as an imaging tool may; --reset resets the connection (SO_LINGER 0)
right after the request and reads nothing; --account runs as that user id.

"hold" keeps COUNT idle connections from each SOURCE (nothing sent), opening a new one as
soon as one is closed, prints "holding" once all were opened and runs until its standard
input ends; then it prints {"reopened": N}.
"""
import json
import os
import select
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


def connect(target, port, source, timeout=30):
    family = socket.AF_INET6 if ":" in target else socket.AF_INET
    s = socket.socket(family, socket.SOCK_STREAM)
    s.settimeout(timeout)
    if source:
        s.bind((source, 0))
    s.connect((target, port))
    return s


def main():
    args = sys.argv[1:]
    if args and args[0] == "hold":
        return hold(int(args[1]), args[2], [(a.rsplit(":", 1)[0], int(a.rsplit(":", 1)[1])) for a in args[3:]])
    magic = option(args, "--magic", "Kemu").encode("ascii")
    sources = option(args, "--source", "")
    sources = sources.split(",") if sources else [None]
    target = option(args, "--target", "127.0.0.1")
    repeat = int(option(args, "--repeat", "1"))
    length = option(args, "--length", None)
    flags = {}
    for flag in ("--quiet", "--half-close", "--reset"):
        flags[flag] = flag in args
        if flags[flag]:
            args.remove(flag)
    quiet = flags["--quiet"]
    account = option(args, "--account", None)
    port, code, param, cookie, fmt = int(args[0]), fourcc(args[1]), fourcc(args[2]), int(args[3]), int(args[4])
    payload = open(args[5], "rb").read() if len(args) > 5 else b""
    if account is not None and int(account) != os.geteuid():
        os.setgroups([])
        os.setgid(int(account))
        os.setuid(int(account))
    announced = int(length) if length is not None else len(payload)
    header = magic + struct.pack(">IIB3xIIII5I", code, 0, 0, announced, param, cookie, fmt, 0, 0, 0, 0, 0)
    assert len(header) == 52
    answered = 0
    for i in range(repeat):
        result = exchange(port, target, sources[i % len(sources)], magic, header + payload, flags["--half-close"],
                          flags["--reset"])
        answered += 1 if result.get("reply") else 0
        if not quiet:
            print(json.dumps(result))
            sys.stdout.flush()
    if quiet:
        print(json.dumps({"sent": repeat, "answered": answered}))


def hold(port, target, sources):
    held = {}
    reopened = 0

    def open_one(key):
        try:
            held[key] = connect(target, port, key[0], timeout=5)
        except OSError:
            held.pop(key, None)

    for source, count in sources:
        for n in range(count):
            open_one((source, n))
    print("holding", flush=True)
    while True:
        ready, _, _ = select.select([sys.stdin] + list(held.values()), [], [], 0.05)
        if sys.stdin in ready and not sys.stdin.readline():
            break
        for key, s in list(held.items()):
            gone = False
            if s in ready:
                try:
                    gone = s.recv(4096) == b""
                except OSError:
                    gone = True
            if gone:
                s.close()
                reopened += 1
                open_one(key)
        for source, count in sources:
            for n in range(count):
                if (source, n) not in held:
                    open_one((source, n))
    print(json.dumps({"reopened": reopened}), flush=True)


def exchange(port, target, source, magic, request, half_close=False, reset=False):
    started = time.monotonic()
    try:
        s = connect(target, port, source)
        s.sendall(request)
        if reset:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            s.close()
            return {"reply": None, "open": False, "bytes": 0}
        if half_close:
            s.shutdown(socket.SHUT_WR)
    except (ConnectionResetError, BrokenPipeError) as error:
        return {"reply": None, "open": False, "bytes": 0, "error": str(error)}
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
            s.close()
            return {"reply": None, "open": True}
    except ConnectionResetError:
        pass
    s.close()
    if len(data) < 56:
        return {"reply": None, "open": False, "bytes": len(data)}
    (rmagic, rcode, z8, z12, platform, length, w1, rcookie, rfmt, *rest) = struct.unpack(">4sIIIB3xIIII5I", data[:56])
    return {
        "reply": True, "magic": rmagic.decode("latin-1"), "code": struct.pack(">I", rcode).decode("latin-1"),
        "zeros": [z8, z12, w1] + rest, "platform": platform, "length": length, "cookie": rcookie, "format": rfmt,
        "payload": data[56:].hex(), "complete": len(data) - 56 == length,
        "seconds": time.monotonic() - started,
    }


if __name__ == "__main__":
    main()
