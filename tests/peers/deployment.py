"""One deployment from start to end, on loopback, in a temporary system root: the fake
authentication service (device identity), the fake management server with the sample
assignment of demo_fileset.py, then the daemon. Waits for each step within its bound, printing
progress, and stops everything it started.

    deployment.py --daemon HXCLD_ROOTED --work DIR [--relay HX_TEST_RELAY] [--big-mib N]
                  [--max-kbps N] [--step-timeout S] [--kill-daemon-at-bytes N]
                  [--kill-relay-at-bytes N] [--kill-daemon-after STEP] [--own-network] [--quiet]

The daemon is started as `HXCLD_ROOTED ROOT` (the daemon with its system root moved).
Exit 0 when the fileset's files are in place and the server has received the active status;
otherwise 1, with the daemon's last log lines. --kill-daemon-at-bytes kills the daemon with
SIGKILL once that many payload bytes are on disk, then starts it again (the download must resume);
--kill-daemon-after STEP does the same once a step is done (logon, tickle, manifest, container,
activated, reported, pass); a kill inside an action lets the restarted daemon do that action
again, so only the kills between actions (manifest, container, pass) promise it runs once.
With --relay the project's test relay serves the revision too and the daemon is pointed at it;
--kill-relay-at-bytes stops the relay mid-download (the daemon must fall back to the server).
--max-kbps slows the server's and the relay's answers, so that progress shows.
The work folder keeps the root, the server's request log and the daemon's log afterwards.
PYTHONPATH must reach the generated python protobuf classes.
"""
import argparse
import fcntl
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
AUTH_PORT = 20443  # where a daemon without settings looks for its device identity
REVISION_ID = 100
ACTIVE = 4
TARGET = "Library/Halvex Demo"


class Failure(Exception):
    pass


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def make_pki(pki):
    os.makedirs(pki, exist_ok=True)
    req = ["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-days", "2"]
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Demo Server CA",
         "-keyout", f"{pki}/ca.key", "-out", f"{pki}/ca.crt"])
    run(req + ["-subj", "/CN=localhost", "-keyout", f"{pki}/server.key", "-out", f"{pki}/server.csr"])
    with open(f"{pki}/ext", "w") as out:
        out.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run(["openssl", "x509", "-req", "-in", f"{pki}/server.csr", "-CA", f"{pki}/ca.crt", "-CAkey", f"{pki}/ca.key",
         "-CAcreateserial", "-days", "2", "-extfile", f"{pki}/ext", "-out", f"{pki}/server.crt"])
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Demo Clients CA",
         "-keyout", f"{pki}/clients.key", "-out", f"{pki}/clients.crt"])
    # Relays hold certificates of the clients' CA, which the device trusts for them.
    run(req + ["-subj", "/CN=relay.local", "-keyout", f"{pki}/relay.key", "-out", f"{pki}/relay.csr"])
    run(["openssl", "x509", "-req", "-in", f"{pki}/relay.csr", "-CA", f"{pki}/clients.crt", "-CAkey",
         f"{pki}/clients.key", "-CAcreateserial", "-days", "2", "-extfile", f"{pki}/ext", "-out", f"{pki}/relay.crt"])


def port_free(port):
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def lock_auth_port(work, seconds):
    """One deployment at a time on this machine: the identity service's port is fixed. The lock
    is held on this script itself, so no lock file is left anywhere."""
    handle = open(os.path.abspath(__file__), "rb")
    end = time.time() + seconds
    while True:
        try:
            fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return handle
        except BlockingIOError:
            if time.time() > end:
                raise Failure(f"another deployment holds the lock on {handle.name}")
            time.sleep(0.2)


def wait_port(port, seconds):
    end = time.time() + seconds
    while time.time() < end:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return True
        time.sleep(0.05)
    return False


def requests(state):
    path = os.path.join(state, "requests.jsonl")
    found = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                try:
                    entry = json.loads(line)
                except ValueError:
                    continue  # a line being written
                if entry.get("event") == "request":
                    found.append(entry)
    return found


def statuses(state):
    return [r.get("payload_json", {}) for r in requests(state) if r.get("code") == "ssV2"]


class Deployment:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        self.root = os.path.join(self.work, "root")
        self.state = os.path.join(self.work, "server")
        self.pki = os.path.join(self.work, "pki")
        self.log = os.path.join(self.root, "private/var/log/hxcld.log")
        self.processes = []
        self.daemon = None
        self.started = time.time()
        self.starts = 0
        self.payload_size = args.big_mib << 20
        self.relay_state = os.path.join(self.work, "relay")
        self.relay_data = os.path.join(self.work, "relay-data")
        self.relay_port = None

    def say(self, text):
        if not self.args.quiet:
            print(f"[{time.time() - self.started:6.1f} s] {text}", flush=True)

    def start(self, cmd, log_name):
        log = open(os.path.join(self.work, log_name), "ab")
        process = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self.processes.append(process)
        return process

    def prepare(self):
        if os.path.exists(self.work):
            shutil.rmtree(self.work)
        os.makedirs(self.state)
        make_pki(self.pki)
        fileset = [PYTHON, os.path.join(HERE, "demo_fileset.py"), self.state, "--big-mib", str(self.args.big_mib),
                   "--max-kbps", str(self.args.max_kbps)]
        if self.args.relay:
            fileset += ["--relay-data", self.relay_data]
        run(fileset)
        trust = os.path.join(self.root, "private/var/Halvex/trust_store")
        os.makedirs(trust)
        shutil.copy(os.path.join(self.pki, "ca.crt"), trust)
        os.makedirs(os.path.join(self.root, "usr/local/etc"))

    def start_peers(self):
        # In a network namespace of its own the port is this run's alone.
        self.lock = None if self.args.own_network else lock_auth_port(self.work, 240)
        if not port_free(AUTH_PORT):
            raise Failure(f"port {AUTH_PORT} (the device identity service) is in use")
        auth_state = os.path.join(self.work, "auth")
        os.makedirs(auth_state)
        # Device certificates carry the clients' host name, which relays check.
        with open(os.path.join(auth_state, "settings.json"), "w") as out:
            json.dump({"dns_name": "client.halvex.internal"}, out)
        self.start([PYTHON, os.path.join(HERE, "fake_auth_service.py"), auth_state, str(AUTH_PORT),
                    f"{self.pki}/server.crt", f"{self.pki}/server.key", f"{self.pki}/clients.crt",
                    f"{self.pki}/clients.key"], "auth.log")
        if not wait_port(AUTH_PORT, 10):
            raise Failure("the device identity service did not start (see auth.log)")
        out = run([os.path.join(HERE, "fake-management-server"), "start", self.state, f"{self.pki}/server.crt",
                   f"{self.pki}/server.key", "--client-ca", f"{self.pki}/clients.crt"]).stdout.decode()
        self.server_port = int(out.split("PORT=")[1].split()[0])
        self.say(f"== management server on 127.0.0.1:{self.server_port}, device identity service on :{AUTH_PORT}")
        relay_keys = ""
        if self.args.relay:
            relay = [os.path.join(HERE, "hx-test-relay"), "start", self.relay_state, self.args.relay, "--data",
                     self.relay_data, "--cert", f"{self.pki}/relay.crt", "--key", f"{self.pki}/relay.key",
                     "--ca", f"{self.pki}/clients.crt", "--log", os.path.join(self.work, "relay-messages.log")]
            if self.args.max_kbps:
                relay += ["--max-kbps", str(self.args.max_kbps)]
            out = run(relay).stdout.decode()
            self.relay_port = int(out.split("PORT=")[1].split()[0])
            self.say(f"== relay on 127.0.0.1:{self.relay_port}")
            relay_keys = ("  <key>dravik1</key><string>127.0.0.1</string>\n"
                          f"  <key>dravik1Port</key><integer>{self.relay_port - 1}</integer>\n"
                          "  <key>connectorProbeAttempts</key><integer>1</integer>\n")
        with open(os.path.join(self.root, "usr/local/etc/hxcld.plist"), "w") as out:
            out.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>\n'
                      "  <key>server</key><string>127.0.0.1</string>\n"
                      f"  <key>primaryPort</key><integer>{self.server_port - 2}</integer>\n"
                      "  <key>hxUser</key><string>demo-mac</string>\n"
                      "  <key>debugLevel</key><integer>101</integer>\n"
                      f"  <key>monitorPort</key><integer>{free_port()}</integer>\n"
                      f"  <key>kioskPort</key><integer>{free_port()}</integer>\n"
                      + relay_keys +
                      "</dict></plist>\n")

    def start_daemon(self):
        self.starts += 1
        self.daemon = self.start([self.args.daemon, self.root], "daemon.out")
        self.say(f"== hxcld started (pid {self.daemon.pid}) in {self.root}")

    def payload_bytes(self):
        """The large file's bytes so far: its passive copy while it downloads, then in place."""
        try:
            total = os.path.getsize(os.path.join(self.root, TARGET, "payload.bin"))
        except OSError:
            total = 0
        data_root = os.path.join(self.root, "private/var/Halvex")
        for folder, _, names in os.walk(data_root):
            for name in names:
                try:
                    size = os.path.getsize(os.path.join(folder, name))
                except OSError:
                    continue
                if size >= 1 << 20:
                    total += size
        return total

    def wait(self, what, done, progress=None):
        end = time.time() + self.args.step_timeout
        last = None
        while time.time() < end:
            if self.daemon is not None and self.daemon.poll() is not None:
                raise Failure(f"the daemon exited with {self.daemon.returncode} while waiting for: {what}")
            if done():
                self.say(f"   done: {what}")
                return
            if progress:
                now = progress()
                if now != last:
                    self.say(f"   {what}: {now}")
                    last = now
            time.sleep(0.2)
        raise Failure(f"timed out after {self.args.step_timeout} s waiting for: {what}")

    def codes(self):
        return [r.get("code") for r in requests(self.state)]

    def downloads_of(self, letter):
        return [r for r in requests(self.state) if r.get("code") == "dlFI" and chr(r.get("sub_type", 0)) == letter]

    def files_in_place(self):
        target = os.path.join(self.root, TARGET)
        return (os.path.isfile(os.path.join(target, "readme.txt"))
                and os.path.isfile(os.path.join(target, "postflight-ran.txt"))
                and os.path.isfile(os.path.join(target, "payload.bin"))
                and os.path.getsize(os.path.join(target, "payload.bin")) == self.payload_size)

    def active_reported(self):
        return any(s.get("fs_revision_id") == REVISION_ID and s.get("status") == ACTIVE for s in statuses(self.state))

    def settled_after_restart(self):
        codes = self.codes()
        if codes.count("F2BL") < self.starts:
            return False
        last_logon = len(codes) - 1 - codes[::-1].index("F2BL")
        return "fsV2" in codes[last_logon:]

    def full_status_after_script(self):
        codes = [(r.get("code"), r.get("payload_json", {})) for r in requests(self.state)]
        for index, (code, status) in enumerate(codes):
            if code == "ssV2" and any(script.get("file_id") == 1003 for script in status.get("scripts", [])):
                return any(later == "fsV2" for later, _ in codes[index + 1:])
        return False

    def script_reported(self):
        return any(script.get("file_id") == 1003 and script.get("exit_code") == 0
                   for status in statuses(self.state) for script in status.get("scripts", []))

    def restart_daemon(self, when):
        self.say(f"== killing the daemon (SIGKILL) {when}, then starting it again")
        self.daemon.kill()
        self.daemon.wait()
        self.start_daemon()

    def step(self, key, what, done, progress=None):
        self.wait(what, done, progress)
        if self.args.kill_daemon_after == key:
            self.restart_daemon(f"after: {what}")

    def run_steps(self):
        self.step("logon", "logon", lambda: "F2BL" in self.codes() or "HXIL" in self.codes())
        self.step("tickle", "tickle", lambda: "HXtk" in self.codes())
        self.step("manifest", "user manifest", lambda: bool(self.downloads_of("M")))
        container = os.path.join(self.root, "private/var/Halvex/Fileset%dv1" % REVISION_ID)
        self.step("container", "fileset container", lambda: os.path.isfile(container))
        relay_kill_at = self.args.kill_relay_at_bytes
        if relay_kill_at:
            self.wait(f"{relay_kill_at} bytes on disk", lambda: self.payload_bytes() >= relay_kill_at,
                      lambda: f"{self.payload_bytes()} bytes")
            self.say("== stopping the relay mid-download")
            self.stop_relay()
        kill_at = self.args.kill_daemon_at_bytes
        if kill_at:
            self.wait(f"{kill_at} bytes on disk", lambda: self.payload_bytes() >= kill_at,
                      lambda: f"{self.payload_bytes()} bytes")
            self.restart_daemon("mid-download")
        self.step("activated", "files downloaded and activated, postflight script run", self.files_in_place,
                  lambda: f"{self.payload_bytes()} of {self.payload_size} payload bytes on disk")
        self.step("reported", "active status reported to the server", self.active_reported)
        self.wait("postflight script's result reported", self.script_reported)
        self.step("pass", "the pass ended with the full status", self.full_status_after_script)
        if self.starts > 1:
            # The restarted daemon has picked up its saved state once it has logged on again and
            # sent its full status.
            self.wait("the restarted daemon logged on and reported its full status", self.settled_after_restart)

    def report(self):
        self.say("== statuses the server received: " +
                 ", ".join(f"{s.get('fs_revision_id')}:{s.get('status')}" for s in statuses(self.state)))
        self.say("== hxcld -s")
        result = subprocess.run([self.args.daemon, self.root, "-s"], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=60)
        self.say(result.stdout.decode(errors="replace").rstrip())
        self.say(f"== files on disk below {self.root}/{TARGET}")
        target = os.path.join(self.root, TARGET)
        for name in sorted(os.listdir(target)) if os.path.isdir(target) else []:
            st = os.stat(os.path.join(target, name))
            self.say(f"   {oct(st.st_mode & 0o7777)} {st.st_size:>10} {name}")

    def stop_relay(self):
        if self.args.relay:
            subprocess.run([os.path.join(HERE, "hx-test-relay"), "stop", self.relay_state],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        self.stop_relay()
        if self.daemon is not None and self.daemon.poll() is None:
            # A daemon that does not end within 10 s of SIGTERM is killed, and that is noted in
            # daemon-exit.json beside what its own exit gave.
            self.daemon.terminate()
            try:
                ended = {"ended": "by itself", "code": self.daemon.wait(10)}
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait()
                ended = {"ended": "killed"}
                self.say("the daemon did not end within 10 s of SIGTERM: killed")
            with open(os.path.join(self.work, "daemon-exit.json"), "w") as f:
                json.dump(ended, f)
        subprocess.run([os.path.join(HERE, "fake-management-server"), "stop", self.state],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for process in self.processes:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)

    def last_log_lines(self, count=40):
        try:
            with open(self.log, errors="replace") as f:
                lines = [l for l in f if "|TRACE|" not in l]
            return "".join(lines[-count:])
        except OSError:
            return "(no daemon log)\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--daemon", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--big-mib", type=int, default=64)
    parser.add_argument("--step-timeout", type=float, default=120)
    parser.add_argument("--kill-daemon-at-bytes", type=int, default=0)
    parser.add_argument("--kill-daemon-after", choices=["logon", "tickle", "manifest", "container", "activated",
                                                         "reported", "pass"])
    parser.add_argument("--relay")
    parser.add_argument("--kill-relay-at-bytes", type=int, default=0)
    parser.add_argument("--max-kbps", type=int, default=0)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--own-network", action="store_true",
                        help="running in a network namespace of its own: take no machine-wide lock")
    args = parser.parse_args()
    deployment = Deployment(args)
    code = 0
    try:
        deployment.prepare()
        deployment.start_peers()
        deployment.start_daemon()
        deployment.run_steps()
        deployment.report()
    except (Failure, subprocess.CalledProcessError, OSError) as error:
        print(f"== FAILED: {error}", file=sys.stderr)
        print("== the daemon's last log lines:", file=sys.stderr)
        print(deployment.last_log_lines(), file=sys.stderr, end="")
        code = 1
    finally:
        deployment.stop()
        deployment.say("== everything started is stopped")
    return code


if __name__ == "__main__":
    sys.exit(main())
