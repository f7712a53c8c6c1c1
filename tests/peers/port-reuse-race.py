#!/usr/bin/python3
"""A local account that has the daemon take its reset connection as the account whose
connection next comes from the same port. Run as root in the daemon's network namespace, whose
ephemeral range (net.ipv4.ip_local_port_range) is narrow.

The attacker (ATTACKER, an account name or id) binds every port of the ephemeral range, so that
no connection made there can get a port but the one it frees. Then, round after round: it
connects to 127.0.0.1:PORT from one of its ports, sends FRAME (4-byte big-endian length, then
FRAME as UTF-8), waits a moment (0 to 3 ms) and resets the connection (SO_LINGER 0), which frees
that port; at once the victim (VICTIM, an account: the portal whose account is forged) connects
from whatever port the kernel gives it, which is that one, waits for the daemon's first bytes (it
has taken the connection; at most 200 ms) and resets its own; then the attacker binds the port
again, and any other port of the range that came free. For SECONDS.

Prints one JSON object at the end: {"rounds": n, "sameport": n, "greeted": n} (the victim's
connections from the port the attacker had just freed, and those the daemon greeted).

usage: port-reuse-race.py PORT SECONDS ATTACKER VICTIM FRAME
"""
import json
import os
import pwd
import random
import select
import socket
import struct
import sys
import time

LINGER_NOW = struct.pack("ii", 1, 0)


def become(account):
    entry = pwd.getpwnam(account) if not account.isdigit() else pwd.getpwuid(int(account))
    if entry.pw_uid == os.geteuid():
        return
    os.setgroups([])
    os.setgid(entry.pw_gid)
    os.setuid(entry.pw_uid)


def reset(s):
    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, LINGER_NOW)
    s.close()


def bound(port):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        s.close()
        return None
    return s


def victim(port, account, orders, answers):
    become(account)
    while True:
        line = orders.readline()
        if not line:
            return
        freed = int(line)
        s = None
        started = time.monotonic()
        while s is None and time.monotonic() < started + 1:
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=1)
            except OSError:
                s = None
        if s is None:
            answers.write("0 0\n")
            answers.flush()
            continue
        same = 1 if s.getsockname()[1] == freed else 0
        greeted = 1 if select.select([s], [], [], 0.2)[0] else 0
        reset(s)
        answers.write("%d %d\n" % (same, greeted))
        answers.flush()


def main():
    port, seconds, attacker, account, frame = (int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4],
                                               sys.argv[5].encode("utf-8"))
    low, high = (int(n) for n in open("/proc/sys/net/ipv4/ip_local_port_range").read().split())
    to_victim_r, to_victim_w = os.pipe()
    from_victim_r, from_victim_w = os.pipe()
    if os.fork() == 0:
        os.close(to_victim_w)
        os.close(from_victim_r)
        victim(port, account, os.fdopen(to_victim_r), os.fdopen(from_victim_w, "w"))
        os._exit(0)
    os.close(to_victim_r)
    os.close(from_victim_w)
    orders, answers = os.fdopen(to_victim_w, "w"), os.fdopen(from_victim_r)
    become(attacker)
    held = {}
    for p in range(low, high + 1):
        s = bound(p)
        if s:
            held[p] = s
    payload = struct.pack(">I", len(frame)) + frame
    rounds = sameport = greeted = 0
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        # Every port of the range, also one that something else held for a moment (the daemon's
        # own connections come from this range too).
        for p in range(low, high + 1):
            if p not in held:
                s = bound(p)
                if s:
                    held[p] = s
        if not held:
            break
        freed, s = held.popitem()
        try:
            s.connect(("127.0.0.1", port))
            s.sendall(payload)
            time.sleep(random.uniform(0, 0.003))
        except OSError:
            pass
        reset(s)
        orders.write("%d\n" % freed)
        orders.flush()
        same, taken = (int(n) for n in answers.readline().split())
        rounds += 1
        sameport += same
        greeted += taken
    orders.close()
    os.wait()
    print(json.dumps({"rounds": rounds, "sameport": sameport, "greeted": greeted}), flush=True)


if __name__ == "__main__":
    main()
