#!/usr/bin/python3
"""Loopback ports for processes a test starts, shared with tests/support/Ports.cpp.

A port found with bind(0) and closed is free only for a moment: every bind(0) and outgoing
connection of the machine's other tests draws from the same range, and a daemon binds its port
seconds later. These come from below that range and are reserved by an abstract-namespace
socket named for the port while the reserving process lives.

As a program it prints one port; with --hold SECONDS a detached child keeps the reservation
until something binds the port or the seconds pass (for shell scripts, whose $(...) ends at once).
"""
import os
import random
import socket
import sys
import time

_held = []


def _range():
    low, high = 32768, 60999
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(v) for v in f.read().split()[:2])
    except (OSError, ValueError):
        pass
    # Above the product's default ports (20000-21999), which some tests bind under a lock.
    if low > 30000:
        return 22000, 29999
    if 65535 - high >= 2000:
        return high + 1, 65535
    return None


def _reserve(port):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.bind(b"\0hx-test-port-%d" % port)
    except OSError:
        s.close()
        return None
    return s


def bindable(port):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()


def free_port():
    """A loopback TCP port nothing uses now, reserved while this process lives."""
    bounds = _range()
    if bounds is None:
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            return s.getsockname()[1]
    for _ in range(1000):
        port = random.randint(*bounds)
        held = _reserve(port)
        if held is None:
            continue
        if not bindable(port):
            held.close()
            continue
        _held.append(held)
        return port
    raise OSError("no free loopback port")


def main():
    hold = 0.0
    if len(sys.argv) == 3 and sys.argv[1] == "--hold":
        hold = float(sys.argv[2])
    port = free_port()
    print(port, flush=True)
    if hold <= 0 or os.fork() != 0:
        return
    # The child: out of the caller's pipes, holding the name until the port is taken.
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(null, fd)
    end = time.monotonic() + hold
    while time.monotonic() < end and bindable(port):
        time.sleep(0.1)


if __name__ == "__main__":
    main()
