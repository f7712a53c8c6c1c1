#!/usr/bin/python3
"""A local account flooding the daemon's portal port: opens COUNT connections to 127.0.0.1:PORT
and holds each one, sending nothing, or with --announce N the 4-byte big-endian length N of a
frame followed by --send bytes of it. Then watches for HOLD seconds which of them the daemon
closes, and prints one JSON object per step:
  {"event": "opened", "opened": n, "failed": n}       when every connect is done
  {"event": "settled", "open": n}                     one second later: still open then
  {"event": "end", "open": n, "closed": n}            after HOLD seconds
"failed" connects were refused or timed out; "closed" were closed by the far end.

usage: portal-flood.py PORT COUNT HOLD [--announce N] [--send BYTES]
"""
import argparse
import json
import resource
import select
import socket
import struct
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("count", type=int)
    parser.add_argument("hold", type=float)
    parser.add_argument("--announce", type=int)
    parser.add_argument("--send", type=int, default=0)
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < args.count + 64 and (hard == resource.RLIM_INFINITY or hard > soft):
        wanted = args.count + 64 if hard == resource.RLIM_INFINITY else min(hard, args.count + 64)
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))
    held, failed = {}, 0
    poller = select.poll()
    for _ in range(args.count):
        try:
            s = socket.create_connection(("127.0.0.1", args.port), timeout=5)
        except OSError:
            failed += 1
            continue
        if args.announce is not None:
            try:
                s.sendall(struct.pack(">I", args.announce) + b"{" * args.send)
            except OSError:
                pass
        held[s.fileno()] = s
        poller.register(s, select.POLLIN | select.POLLHUP | select.POLLERR)
    print(json.dumps({"event": "opened", "opened": len(held), "failed": failed}), flush=True)
    closed = 0
    start = time.time()
    settled = False
    while held and time.time() < start + args.hold:
        for fd, _ in poller.poll(200):
            s = held.get(fd)
            if s is None:
                continue
            try:
                gone = s.recv(65536) == b""
            except OSError:
                gone = True
            if gone:
                closed += 1
                poller.unregister(fd)
                del held[fd]
                s.close()
        if not settled and time.time() >= start + 1:
            settled = True
            print(json.dumps({"event": "settled", "open": len(held)}), flush=True)
    if not settled:
        print(json.dumps({"event": "settled", "open": len(held)}), flush=True)
    print(json.dumps({"event": "end", "open": len(held), "closed": closed}), flush=True)


if __name__ == "__main__":
    main()
