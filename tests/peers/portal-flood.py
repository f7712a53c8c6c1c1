#!/usr/bin/python3
"""A local account flooding the daemon's portal port: opens COUNT connections to 127.0.0.1:PORT
and holds each one, sending nothing, or with --announce N the 4-byte big-endian length N of a
frame followed by --send bytes of it. Then watches for HOLD seconds which of them the daemon
closes, and prints one JSON object per step (the announced bytes are written as the daemon
takes them; "complete" in the end counts the connections whose announced bytes all went):
  {"event": "opened", "opened": n, "failed": n}       when every connect is done
  {"event": "settled", "open": n}                     one second later: still open then
  {"event": "end", "open": n, "closed": n, "reopened": n, "sent": n}   after HOLD seconds
"failed" connects were refused or timed out; "closed" were closed by the far end.

With --frame TEXT each connection sends frames of that payload (the length, then TEXT as UTF-8):
--burst N of them in one write (default 1), once when it opens and again every --every S
seconds (0, the default: only once). A payload that is no envelope ("{") makes unreadable
frames; a valid request the daemon refuses (a verifyReq from an account that may not act)
makes refused ones. --reconnect opens a connection again as soon as the daemon closed one,
for the whole HOLD. "sent" counts the frames written.

With --stream (and --frame) each connection writes its frames back to back for the whole HOLD
and reads nothing the daemon answers: a portal that asks without reading. "sent" counts the
frames the kernel took; "closed" the connections whose writes failed.

With --race (and --frame) connections live as short as they can: COUNT are opened back to back,
each writes its frames, and all are closed at once, again after a short breath for the whole
HOLD, so the daemon meets many of them already closed. With --greeted each first waits for the
daemon's first bytes (it has taken the connection), so the daemon meets the close only after
the frames. "opened" then counts every connection made and
"sent" the frames written.

usage: portal-flood.py PORT COUNT HOLD [--announce N] [--send BYTES]
                       [--frame TEXT [--burst N] [--every S]] [--reconnect] [--stream] [--race [--greeted]]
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
    parser.add_argument("--frame")
    parser.add_argument("--burst", type=int, default=1)
    parser.add_argument("--every", type=float, default=0)
    parser.add_argument("--reconnect", action="store_true")
    parser.add_argument("--stream", action="store_true")
    parser.add_argument("--race", action="store_true")
    parser.add_argument("--greeted", action="store_true")
    args = parser.parse_args()
    if args.stream:
        stream(args)
        return
    if args.race:
        race(args)
        return
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < args.count + 64 and (hard == resource.RLIM_INFINITY or hard > soft):
        wanted = args.count + 64 if hard == resource.RLIM_INFINITY else min(hard, args.count + 64)
        resource.setrlimit(resource.RLIMIT_NOFILE, (wanted, hard))
    frames = b""
    if args.frame is not None:
        payload = args.frame.encode("utf-8")
        frames = (struct.pack(">I", len(payload)) + payload) * args.burst
    held, due = {}, {}
    counts = {"failed": 0, "closed": 0, "reopened": 0, "sent": 0, "complete": 0}
    poller = select.poll()

    def send_frames(s):
        try:
            s.sendall(frames)
            counts["sent"] += args.burst
        except OSError:
            pass
        due[s.fileno()] = time.time() + args.every if args.every > 0 else None

    pending = {}

    def write_pending(s):
        data, at = pending[s.fileno()]
        try:
            while at < len(data):
                at += s.send(data[at:])
        except BlockingIOError:
            pass
        except OSError:
            del pending[s.fileno()]
            return
        pending[s.fileno()][1] = at
        if at == len(data):
            counts["complete"] += 1
            del pending[s.fileno()]

    def open_one():
        try:
            s = socket.create_connection(("127.0.0.1", args.port), timeout=5)
        except OSError:
            counts["failed"] += 1
            return False
        held[s.fileno()] = s
        if args.announce is not None:
            # Written as the daemon takes it: a frame it does not read waits in the kernel.
            s.setblocking(False)
            pending[s.fileno()] = [memoryview(struct.pack(">I", args.announce) + b"{" * args.send), 0]
            write_pending(s)
        poller.register(s, select.POLLIN | select.POLLHUP | select.POLLERR)
        if frames:
            send_frames(s)
        return True

    for _ in range(args.count):
        open_one()
    print(json.dumps({"event": "opened", "opened": len(held), "failed": counts["failed"]}), flush=True)
    start = time.time()
    settled = False
    while (held or args.reconnect) and time.time() < start + args.hold:
        for fd, _ in poller.poll(100):
            s = held.get(fd)
            if s is None:
                continue
            try:
                gone = s.recv(65536) == b""
            except BlockingIOError:
                continue
            except OSError:
                gone = True
            if gone:
                counts["closed"] += 1
                poller.unregister(fd)
                del held[fd]
                due.pop(fd, None)
                pending.pop(fd, None)
                s.close()
        for fd in list(pending):
            write_pending(held[fd])
        now = time.time()
        for fd, when in list(due.items()):
            if when is not None and now >= when and fd in held:
                send_frames(held[fd])
        if args.reconnect:
            while len(held) < args.count and time.time() < start + args.hold:
                if not open_one():
                    break
                counts["reopened"] += 1
        if not settled and time.time() >= start + 1:
            settled = True
            print(json.dumps({"event": "settled", "open": len(held)}), flush=True)
    if not settled:
        print(json.dumps({"event": "settled", "open": len(held)}), flush=True)
    print(json.dumps({"event": "end", "open": len(held), "closed": counts["closed"],
                      "reopened": counts["reopened"], "sent": counts["sent"], "complete": counts["complete"]}),
          flush=True)


def stream(args):
    payload = args.frame.encode("utf-8")
    one = struct.pack(">I", len(payload)) + payload
    chunk = one * 64
    sockets, written = [], {}
    failed = 0
    for _ in range(args.count):
        try:
            s = socket.create_connection(("127.0.0.1", args.port), timeout=5)
        except OSError:
            failed += 1
            continue
        s.setblocking(False)
        sockets.append(s)
        written[s.fileno()] = 0
    print(json.dumps({"event": "opened", "opened": len(sockets), "failed": failed}), flush=True)
    start = time.time()
    settled = False
    closed = 0
    while sockets and time.time() < start + args.hold:
        _, ready, _ = select.select([], sockets, [], 0.1)
        for s in ready:
            at = written[s.fileno()] % len(chunk)
            try:
                written[s.fileno()] += s.send(chunk[at:])
            except BlockingIOError:
                pass
            except OSError:
                closed += 1
                sockets.remove(s)
        if not settled and time.time() >= start + 1:
            settled = True
            print(json.dumps({"event": "settled", "open": len(sockets)}), flush=True)
    if not settled:
        print(json.dumps({"event": "settled", "open": len(sockets)}), flush=True)
    sent = sum(written.values()) // len(one)
    print(json.dumps({"event": "end", "open": len(sockets), "closed": closed, "reopened": 0, "sent": sent}),
          flush=True)


def race(args):
    payload = args.frame.encode("utf-8")
    frames = (struct.pack(">I", len(payload)) + payload) * args.burst
    opened = failed = sent = 0
    start = time.time()
    print(json.dumps({"event": "settled", "open": 0}), flush=True)
    while time.time() < start + args.hold:
        # COUNT at a time, all closed together once each has written, then a breath: the daemon
        # takes a burst of connections whose last ones are closed by then.
        batch = []
        for _ in range(args.count):
            try:
                s = socket.create_connection(("127.0.0.1", args.port), timeout=5)
            except OSError:
                failed += 1
                continue
            opened += 1
            try:
                if args.greeted:
                    s.recv(1)
                s.sendall(frames)
                sent += args.burst
            except OSError:
                pass
            batch.append(s)
        for s in batch:
            s.close()
        time.sleep(0.005)
    print(json.dumps({"event": "opened", "opened": opened, "failed": failed}), flush=True)
    print(json.dumps({"event": "end", "open": 0, "closed": 0, "reopened": 0, "sent": sent}), flush=True)


if __name__ == "__main__":
    main()
