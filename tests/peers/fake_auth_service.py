"""A stand-in for the management server's authentication service over HTTPS on loopback.

Serves the CA for clients and its (empty) revocation list, takes signing and enrollment
requests, hands out the certificate issued for a common name (plainly, or only when it carries
the key whose hash the device names), accepts waiting requests and renews a certificate for the
client that presents it. Certificates are signed with the openssl command by the given CA, with
the common name as DNS alternative name.

The state folder steers it, read afresh on every request:
  settings.json   {"manual_acceptance": bool  requests wait for an acceptance (default false),
                   "key_aware": bool          offer the key-aware fetch (default true),
                   "days": n                  validity of certificates from a request (365),
                   "renewal_days": n          validity of renewed certificates (365),
                   "max_renewals": n          renewals answered before 503 (unlimited),
                   "max_issued": n            certificates issued for requests before 503
                                              (unlimited),
                   "dns_name": text           the DNS alternative name of issued certificates
                                              (default: the common name)}
  overrides.json  "METHOD /path" -> {"status": n, "body": text or object, "content_type": t,
                                     "hold_ms": n}: an entry without "status" answers as
                                     without it; "hold_ms" holds the answer that long after
                                     the request is logged (a client that gives up meanwhile
                                     gets nothing)
Every request is appended to "requests.log" as one JSON line: method, path, body, content
type, the common name of the client certificate presented (or null) and the status answered.
"""
import base64
import hashlib
import json
import os
import re
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

state, port, server_cert, server_key, ca_cert, ca_key = sys.argv[1:7]
lock = threading.Lock()
issued = {}   # common name -> PEM
pending = {}  # common name -> PEM signing request
renewals = 0
issued_count = 0


def read_json(name, default):
    try:
        with open(os.path.join(state, name)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return default


def settings():
    values = {"manual_acceptance": False, "key_aware": True, "days": 365, "renewal_days": 365,
              "max_renewals": None, "max_issued": None}
    values.update(read_json("settings.json", {}))
    return values


def openssl(*args, data=None):
    out = subprocess.run(["openssl", *args], input=data, capture_output=True, text=True)
    return out.stdout if out.returncode == 0 else None


def key_hash(public_pem):
    """SHA-256 of the DER public key, as 64 lower-case hexadecimal digits."""
    body = "".join(l for l in public_pem.splitlines() if l and not l.startswith("-----"))
    return hashlib.sha256(base64.b64decode(body)).hexdigest()


def csr_public_key(csr_pem):
    return openssl("req", "-noout", "-pubkey", data=csr_pem)


def certificate_public_key(pem):
    return openssl("x509", "-noout", "-pubkey", data=pem)


def csr_common_name(csr_pem):
    subject = openssl("req", "-noout", "-subject", "-nameopt", "RFC2253", data=csr_pem) or ""
    m = re.search(r"CN=([^,\n]+)", subject)
    return m.group(1).strip() if m else None


def certificate_common_name(pem):
    subject = openssl("x509", "-noout", "-subject", "-nameopt", "RFC2253", data=pem) or ""
    m = re.search(r"CN=([^,\n]+)", subject)
    return m.group(1).strip() if m else None


def issue(cn, days, csr_pem=None, public_pem=None):
    """Signs a request, or a bare public key (a renewal); None when openssl refuses."""
    with tempfile.TemporaryDirectory(dir=state) as work:
        ext = os.path.join(work, "ext.cnf")
        with open(ext, "w") as f:
            f.write("subjectAltName=DNS:%s\nextendedKeyUsage=clientAuth\n" % (settings().get("dns_name") or cn))
        common = ["-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial", "-CAserial",
                  os.path.join(state, "ca.srl"), "-days", str(days), "-extfile", ext]
        if csr_pem is not None:
            csr = os.path.join(work, "req.csr")
            with open(csr, "w") as f:
                f.write(csr_pem)
            return openssl("x509", "-req", "-in", csr, *common)
        pub = os.path.join(work, "pub.pem")
        with open(pub, "w") as f:
            f.write(public_pem)
        return openssl("x509", "-new", "-force_pubkey", pub, "-subj", "/CN=" + cn, *common)


def make_crl():
    conf = os.path.join(state, "crl.cnf")
    open(os.path.join(state, "index.txt"), "a").close()
    with open(os.path.join(state, "crlnumber"), "w") as f:
        f.write("01\n")
    with open(conf, "w") as f:
        f.write("[ca]\ndefault_ca = ca_default\n[ca_default]\ndatabase = %s\ncrlnumber = %s\n"
                "default_md = sha256\ndefault_crl_days = 30\n"
                % (os.path.join(state, "index.txt"), os.path.join(state, "crlnumber")))
    crl = openssl("ca", "-gencrl", "-config", conf, "-keyfile", ca_key, "-cert", ca_cert)
    if not crl:
        sys.exit("cannot make the revocation list")
    return crl


crl_pem = make_crl()


class Handler(BaseHTTPRequestHandler):

    def log_message(self, *args):
        pass

    def reply(self, status, body, ctype="application/json"):
        # Kept until the request is logged, so a client that reads the log after its reply
        # always finds the request there.
        self.answer = (status, body, ctype)

    def send(self, status, body, ctype):
        data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def client_certificate(self):
        der = self.connection.getpeercert(binary_form=True)
        return ssl.DER_cert_to_PEM_cert(der) if der else None

    def handle_any(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        presented = self.client_certificate()
        self.answer = (500, {"detail": "internal error"}, "application/json")
        self.hold_ms = 0
        with lock:
            try:
                self.route(method, self.path, raw, presented)
            except Exception:  # answered 500; the trace goes to service.log
                traceback.print_exc()
            with open(os.path.join(state, "requests.log"), "a") as log:
                log.write(json.dumps({"method": method, "path": self.path,
                                      "body": raw.decode(errors="replace"),
                                      "content_type": self.headers.get("Content-Type"),
                                      "client_cn": certificate_common_name(presented) if presented else None,
                                      "status": self.answer[0]}) + "\n")
        if self.hold_ms:
            time.sleep(self.hold_ms / 1000)
        try:
            self.send(*self.answer)
        except OSError:
            pass  # the client gave up on a held answer

    def route(self, method, path, raw, presented):
        global renewals, issued_count
        overrides = read_json("overrides.json", {})
        key = "%s %s" % (method, path)
        if key in overrides:
            o = overrides[key]
            self.hold_ms = o.get("hold_ms", 0)
            if "status" in o:
                return self.reply(o["status"], o.get("body", ""), o.get("content_type", "application/json"))
        config = settings()
        if method == "GET" and path == "/auth/ca_for_clients":
            with open(ca_cert) as f:
                return self.reply(200, f.read(), "application/x-pem-file")
        if method == "GET" and path == "/crl/ca_for_clients.crl":
            return self.reply(200, crl_pem, "application/pkix-crl")

        csr_prefix = "/auth/client/certificate_signing_request/"
        if method == "POST" and (path.startswith(csr_prefix) or path == "/auth/client/enrollment_request"):
            try:
                body = json.loads(raw or b"{}")
            except ValueError:
                return self.reply(400, {"detail": "body is not JSON"})
            csr = body.get("csr", "")
            cn = path[len(csr_prefix):] if path.startswith(csr_prefix) else csr_common_name(csr)
            if not cn or not csr_public_key(csr):
                return self.reply(400, {"detail": "bad csr"})
            if config["manual_acceptance"]:
                if cn in pending:
                    return self.reply(409, {"detail": "a request is waiting", "csr_already_existed": True})
                pending[cn] = csr
                return self.reply(200, {})
            if config["max_issued"] is not None and issued_count >= config["max_issued"]:
                return self.reply(503, {"detail": "no more certificates"})
            pem = issue(cn, config["days"], csr_pem=csr)
            if not pem:
                return self.reply(400, {"detail": "bad csr"})
            issued_count += 1
            issued[cn] = pem
            return self.reply(200, {"certificate": pem})

        if method == "POST" and path == "/auth/client/accept_certificate_signing_request":
            accepted = []
            for cn in json.loads(raw or b"[]"):
                if cn in pending:
                    pem = issue(cn, config["days"], csr_pem=pending.pop(cn))
                    if pem:
                        issued[cn] = pem
                        accepted.append(cn)
            return self.reply(200, {"accepted": accepted})

        cert_prefix = "/auth/client/certificate/"
        if path.startswith(cert_prefix):
            cn = path[len(cert_prefix):]
            if method == "POST":
                if not config["key_aware"]:
                    return self.reply(405, {"detail": "method not allowed"})
                wanted = json.loads(raw or b"{}").get("public_key_sha256", "")
                if cn in issued and key_hash(certificate_public_key(issued[cn])) == wanted:
                    return self.reply(200, issued[cn], "application/x-pem-file")
                if cn in pending:
                    if key_hash(csr_public_key(pending[cn])) == wanted:
                        return self.reply(404, {"detail": "the request is not accepted yet"})
                    return self.reply(409, {"detail": "another key", "csr_pending": True})
                if cn in issued:
                    return self.reply(409, {"detail": "another key", "csr_pending": False})
                return self.reply(400, {"detail": "no certificate and no csr"})
            if cn in issued:
                return self.reply(200, issued[cn], "application/x-pem-file")
            if cn in pending:
                return self.reply(404, {"detail": "the request is not accepted yet"})
            return self.reply(400, {"detail": "no certificate and no csr"})

        if method == "POST" and path == "/auth/client/certificate_renewal":
            if not presented:
                return self.reply(401, {"detail": "no client certificate"})
            cn = certificate_common_name(presented)
            if config["max_renewals"] is not None and renewals >= config["max_renewals"]:
                return self.reply(503, {"detail": "renewals exhausted"})
            public_pem = json.loads(raw).get("public_key") if raw else certificate_public_key(presented)
            pem = issue(cn, config["renewal_days"], public_pem=public_pem) if cn and public_pem else None
            if not pem:
                return self.reply(400, {"detail": "cannot renew"})
            renewals += 1
            issued[cn] = pem
            return self.reply(200, pem, "application/x-pem-file")
        return self.reply(404, {"detail": "not found"})

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(server_cert, server_key)
# A client certificate is asked for, never required: only the renewal needs one.
context.verify_mode = ssl.CERT_OPTIONAL
context.load_verify_locations(ca_cert)
httpd = ThreadingHTTPServer(("127.0.0.1", int(port)), Handler)
httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
httpd.serve_forever()
