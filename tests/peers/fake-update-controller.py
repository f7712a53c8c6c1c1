#!/usr/bin/env python3
"""An update controller: a TLS server the daemon calls out to.

Per connection N (from 1) that completes its handshake:
  - reads the daemon's announcement (56-byte reply header + payload) -> connN-clid.json
  - sends the requests of STATE/requests.json, each a 52-byte header and its payload:
      {"code": "HxMG", "param": "VERI"|int, "cookie": int, "format": int,
       "payload_hex": "..", "length": int (announced, default the payload's), "split": bool,
       "reply": bool (wait for a reply, default true)}
    and appends each reply (or {"closed": true}) to connN-replies.jsonl
  - then waits for the daemon to close the connection -> connN-closed
Header layouts: request magic "Kemu", code, u32 0, u8 0 + 3 pad, length, param, cookie, format,
5 x u32 0; reply magic, code, u32, u32, u8 platform + 3 pad, length, word1, cookie, format, 5 x u32.
usage: fake-update-controller.py CERT KEY STATE_DIR
"""
import json
import os
import socket
import ssl
import struct
import sys
import threading
import time


def fourcc(value):
    if isinstance(value, int):
        return value
    return struct.unpack(">I", value.encode("ascii"))[0]


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_reply(conn):
    header = recv_exact(conn, 56)
    if header is None:
        return None
    magic, code, z8, z12, platform, length, w1, cookie, fmt, *rest = struct.unpack(">4sIIIB3xIIII5I", header)
    payload = recv_exact(conn, length) if length else b""
    if payload is None:
        return None
    return {"magic": magic.decode("latin-1"), "code": struct.pack(">I", code).decode("latin-1"),
            "zeros": [z8, z12, w1] + rest, "platform": platform, "length": length, "cookie": cookie,
            "format": fmt, "payload": payload.hex()}


def serve(conn, index, state):
    prefix = os.path.join(state, "conn%d-" % index)
    conn.settimeout(20)
    try:
        clid = read_reply(conn)
        with open(prefix + "clid.json.tmp", "w") as f:
            json.dump(clid, f)
        os.rename(prefix + "clid.json.tmp", prefix + "clid.json")
        try:
            with open(os.path.join(state, "requests.json")) as f:
                requests = json.load(f)
        except FileNotFoundError:
            requests = []
        for r in requests:
            payload = bytes.fromhex(r.get("payload_hex", ""))
            length = r.get("length", len(payload))
            header = b"Kemu" + struct.pack(">IIB3xIIII5I", fourcc(r["code"]), 0, 0, length, fourcc(r.get("param", 0)),
                                           r.get("cookie", 0), r.get("format", 0), 0, 0, 0, 0, 0)
            message = header + payload
            if r.get("split"):
                conn.sendall(message[:20])
                time.sleep(0.3)
                conn.sendall(message[20:])
            else:
                conn.sendall(message)
            if not r.get("reply", True):
                continue
            reply = read_reply(conn)
            with open(prefix + "replies.jsonl", "a") as f:
                f.write(json.dumps(reply if reply is not None else {"closed": True}) + "\n")
            if reply is None:
                break
        conn.settimeout(30)
        while True:
            try:
                if not conn.recv(65536):
                    break
            except (ssl.SSLError, OSError):
                break
    except (socket.timeout, ssl.SSLError, OSError) as e:
        with open(prefix + "error", "w") as f:
            f.write(str(e))
    with open(prefix + "closed", "w") as f:
        f.write("1")
    try:
        conn.close()
    except OSError:
        pass


def main():
    cert, key, state = sys.argv[1:4]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(os.path.join(state, "port.tmp"), "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(os.path.join(state, "port.tmp"), os.path.join(state, "port"))
    index = 0
    while True:
        raw, _ = listener.accept()
        raw.settimeout(10)
        try:
            conn = context.wrap_socket(raw, server_side=True)
        except (ssl.SSLError, OSError):
            raw.close()  # the readiness probe, or a refused handshake
            continue
        index += 1
        threading.Thread(target=serve, args=(conn, index, state), daemon=True).start()


if __name__ == "__main__":
    main()
