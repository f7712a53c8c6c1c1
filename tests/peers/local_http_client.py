#!/usr/bin/env python3
"""One HTTP/1.1 request over a Unix-domain socket.

usage: local_http_client.py SOCKET METHOD PATH [BODY]
Prints {"status": int, "headers": {lower-case name: value}, "body": text}.
"""
import http.client
import json
import socket
import sys


class UnixConnection(http.client.HTTPConnection):
    def __init__(self, path):
        super().__init__("localhost", timeout=30)
        self.unix_path = path

    def connect(self):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(30)
        self.sock.connect(self.unix_path)


def main():
    path, method, target = sys.argv[1:4]
    body = sys.argv[4].encode("utf-8") if len(sys.argv) > 4 else None
    conn = UnixConnection(path)
    headers = {"Content-Type": "application/json"} if body is not None else {}
    conn.request(method, target, body=body, headers=headers)
    reply = conn.getresponse()
    print(json.dumps({
        "status": reply.status,
        "headers": {k.lower(): v for k, v in reply.getheaders()},
        "body": reply.read().decode("utf-8", "replace"),
    }))


if __name__ == "__main__":
    main()
