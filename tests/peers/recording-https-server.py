#!/usr/bin/python3
# HTTPS server on loopback that records every request and answers from a scripted table.
#
#   recording-https-server.py CERT KEY STATE_DIR [PORT]
#
# Binds 127.0.0.1 on PORT, or on a free port, and writes it to STATE_DIR/port once it listens.
# Every request is appended to STATE_DIR/requests.jsonl as one JSON line:
#   {"method": ..., "target": the request target as sent (path and query, still encoded),
#    "headers": [[name, value], ...] in the order sent, "body_b64": the body in Base64,
#    "client_port": the port of the client's end, which tells connections apart}
# The answer comes from STATE_DIR/table.json, re-read for every request: a list of entries
#   {"method": "GET" (optional), "target": exact target (optional), "path": target without
#    the query (optional), "body_contains": text the body must hold (optional),
#    "status": 200, "headers": {name: value}, "body": text, "body_b64": bytes, "delay_ms": 0,
#    "held": true (optional: the answer waits until STATE_DIR/release exists, at most 60 s),
#    "chunk_size": n (optional: the body goes out chunked, n bytes a chunk, with a chunk
#    extension and a trailer field), "cut_after": n (optional: the full Content-Length is
#    announced but the connection closes after n body bytes), "times": n (optional: the entry
#    answers at most n requests), "linger_close_ms": n (optional: after the answer the
#    connection stays open, reading nothing, for n ms and is then closed without notice)}
# The first entry whose given keys all match answers; without one the answer is 404.
import base64
import http.server
import json
import os
import ssl
import sys
import threading
import time

cert, key, state = sys.argv[1], sys.argv[2], sys.argv[3]
fixed_port = int(sys.argv[4]) if len(sys.argv) > 4 else 0
records_path = os.path.join(state, "requests.jsonl")
table_path = os.path.join(state, "table.json")
lock = threading.Lock()
uses = {}


def load_table():
    try:
        with open(table_path, "rb") as f:
            return json.loads(f.read() or b"[]")
    except FileNotFoundError:
        return []


def read_body(handler):
    if handler.headers.get("Transfer-Encoding", "").lower() == "chunked":
        data = b""
        while True:
            size = int(handler.rfile.readline().strip().split(b";")[0], 16)
            if size == 0:
                while handler.rfile.readline() not in (b"\r\n", b"\n", b""):
                    pass
                return data
            data += handler.rfile.read(size)
            handler.rfile.readline()
    length = int(handler.headers.get("Content-Length", "0") or 0)
    return handler.rfile.read(length) if length > 0 else b""


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def handle_any(self):
        body = read_body(self)
        record = {
            "method": self.command,
            "target": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_b64": base64.b64encode(body).decode("ascii"),
            "client_port": self.client_address[1],
        }
        line = json.dumps(record) + "\n"
        with lock:
            with open(records_path, "a", encoding="utf-8") as f:
                f.write(line)
                f.flush()
        answer = None
        for entry in load_table():
            if "method" in entry and entry["method"] != self.command:
                continue
            if "target" in entry and entry["target"] != self.path:
                continue
            if "path" in entry and entry["path"] != self.path.split("?", 1)[0]:
                continue
            if "body_contains" in entry and entry["body_contains"].encode("utf-8") not in body:
                continue
            if entry.get("times"):
                counted = json.dumps(entry, sort_keys=True)
                with lock:
                    if uses.get(counted, 0) >= entry["times"]:
                        continue
                    uses[counted] = uses.get(counted, 0) + 1
            answer = entry
            break
        if answer is None:
            answer = {"status": 404, "headers": {"Content-Type": "application/json"},
                      "body": json.dumps({"detail": "no scripted answer"})}
        if answer.get("held"):
            release = os.path.join(state, "release")
            deadline = time.monotonic() + 60
            while not os.path.exists(release) and time.monotonic() < deadline:
                time.sleep(0.01)
        if answer.get("delay_ms"):
            time.sleep(answer["delay_ms"] / 1000.0)
        if "body_b64" in answer:
            payload = base64.b64decode(answer["body_b64"])
        else:
            payload = answer.get("body", "").encode("utf-8")
        self.send_response(int(answer.get("status", 200)))
        for name, value in answer.get("headers", {}).items():
            self.send_header(name, value)
        chunk = int(answer.get("chunk_size", 0))
        if chunk > 0:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for start in range(0, len(payload), chunk):
                piece = payload[start:start + chunk]
                self.wfile.write(b"%x;piece=%d\r\n" % (len(piece), start) + piece + b"\r\n")
            self.wfile.write(b"0\r\nX-Trailer: done\r\n\r\n")
            return
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command == "HEAD":
            return
        cut = answer.get("cut_after")
        if cut is not None:
            self.wfile.write(payload[:int(cut)])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(payload)
        linger = answer.get("linger_close_ms")
        if linger:
            self.wfile.flush()
            time.sleep(int(linger) / 1000.0)
            self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = handle_any


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.minimum_version = ssl.TLSVersion.TLSv1_2
context.load_cert_chain(cert, key)
server = http.server.ThreadingHTTPServer(("127.0.0.1", fixed_port), Handler)
server.daemon_threads = True
server.socket = context.wrap_socket(server.socket, server_side=True)
port_tmp = os.path.join(state, "port.tmp")
with open(port_tmp, "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_tmp, os.path.join(state, "port"))
server.serve_forever()
