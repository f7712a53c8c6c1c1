"""A stand-in for the management server's authentication service over HTTPS on loopback.

Serves the CA for clients, takes signing requests (signed with `openssl x509 -req` by the
given CA, with the common name as DNS alternative name) and hands out the certificate issued
for a common name. A file "overrides.json" in the state folder maps "METHOD /path" to
{"status": n, "body": text or object} to force other answers. Every request is appended to
"requests.log" as one JSON line.
"""
import json
import os
import ssl
import subprocess
import sys
import tempfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

state, port, server_cert, server_key, ca_cert, ca_key = sys.argv[1:7]
issued = {}  # common name -> PEM


def sign(csr_pem, cn):
    with tempfile.TemporaryDirectory(dir=state) as work:
        csr = os.path.join(work, "req.csr")
        ext = os.path.join(work, "ext.cnf")
        with open(csr, "w") as f:
            f.write(csr_pem)
        with open(ext, "w") as f:
            f.write("subjectAltName=DNS:%s\nextendedKeyUsage=clientAuth\n" % cn)
        out = subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key,
                              "-CAcreateserial", "-CAserial", os.path.join(state, "ca.srl"),
                              "-days", "365", "-extfile", ext], capture_output=True, text=True)
        return out.stdout if out.returncode == 0 else None


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body, ctype="application/json"):
        data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        with open(os.path.join(state, "requests.log"), "a") as log:
            log.write(json.dumps({"method": method, "path": self.path, "body": raw.decode(errors="replace"),
                                  "content_type": self.headers.get("Content-Type")}) + "\n")
        key = "%s %s" % (method, self.path)
        try:
            with open(os.path.join(state, "overrides.json")) as f:
                overrides = json.load(f)
        except (OSError, ValueError):
            overrides = {}
        if key in overrides:
            o = overrides[key]
            return self.reply(o["status"], o.get("body", ""))
        path = self.path
        if method == "GET" and path == "/auth/ca_for_clients":
            with open(ca_cert) as f:
                return self.reply(200, f.read(), "application/x-pem-file")
        prefix = "/auth/client/certificate_signing_request/"
        if method == "POST" and path.startswith(prefix):
            cn = path[len(prefix):]
            body = json.loads(raw or b"{}")
            pem = sign(body.get("csr", ""), cn)
            if not pem:
                return self.reply(400, {"detail": "bad csr"})
            issued[cn] = pem
            return self.reply(200, {"certificate": pem})
        prefix = "/auth/client/certificate/"
        if path.startswith(prefix):
            cn = path[len(prefix):]
            if cn not in issued:
                return self.reply(400, {"detail": "no certificate and no csr"})
            return self.reply(200, issued[cn], "application/x-pem-file")
        return self.reply(404, {"detail": "not found"})

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(server_cert, server_key)
httpd = ThreadingHTTPServer(("127.0.0.1", int(port)), Handler)
httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
httpd.serve_forever()
