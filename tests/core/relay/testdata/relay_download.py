#!/usr/bin/env python3
"""Many clients at once against a relay: each opens its own TLS connection with a client
certificate, asks for every file of a fileset with one download-all request ("dLAF") and
writes what it receives to OUT/<n>.bin. Written from the wire layouts of the request (32 bytes),
the version 2 reply header (44 bytes) and the 48-byte work-item records, all big-endian.

usage: relay_download.py HOST PORT CA CERT KEY CLIENTS OUT FILE:SIZE [FILE:SIZE ...]
Prints "clients ok: <n>" and exits 0 when every client got a complete reply."""
import socket
import ssl
import struct
import sys
import threading


def request(code, sub, p1, p2=0, p3=0, p4=0):
    return struct.pack(">4s4sIBBxxIIII", b"Kemu", code, 0, ord("x"), sub, p1, p2, p3, p4)


def record(file_id, fork, size, offset=0, crc=0):
    return (b"\0" * 4 + struct.pack(">II", file_id, 0) + fork + b"\0" * 11
            + struct.pack(">qIqI", offset, 0, size, crc))


def read_exact(conn, count):
    chunks = []
    while count:
        data = conn.recv(min(count, 1 << 20))
        if not data:
            raise EOFError("connection closed with %d bytes missing" % count)
        chunks.append(data)
        count -= len(data)
    return b"".join(chunks)


def client(index, args, files, errors):
    host, port, ca, cert, key, out = args
    context = ssl.create_default_context(cafile=ca)
    context.check_hostname = False
    context.load_cert_chain(cert, key)
    try:
        with socket.create_connection((host, port), timeout=120) as raw:
            with context.wrap_socket(raw) as conn:
                body = b"".join(record(f, b"D", s) for f, s in files)
                conn.sendall(request(b"dLAF", ord("D"), len(files), 0, 1) + body)
                header = read_exact(conn, 44)
                magic, code, one, length, result = struct.unpack(">4s4sIIh", header[:18])
                if magic != b"Kemu" or code != b"dLAF" or one != 1 or result != 0 or length != 0:
                    raise ValueError("unexpected reply %r" % header)
                with open("%s/%d.bin" % (out, index), "wb") as sink:
                    for _, size in files:
                        sink.write(read_exact(conn, size))
                if conn.recv(1):
                    raise ValueError("more bytes than asked for")
    except Exception as error:  # reported, counted as a failed client
        errors.append("%d: %s" % (index, error))


def main():
    host, port, ca, cert, key, clients, out = sys.argv[1:8]
    files = [tuple(int(x) for x in wanted.split(":")) for wanted in sys.argv[8:]]
    errors = []
    threads = [threading.Thread(target=client, args=(i, (host, int(port), ca, cert, key, out), files, errors))
               for i in range(int(clients))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for error in errors:
        print("error", error, file=sys.stderr)
    print("clients ok: %d" % (int(clients) - len(errors)))
    sys.exit(1 if errors else 0)


main()
