"""One deployment from start to end, on loopback, in a temporary system root: the fake
authentication service (device identity), the fake management server with the sample
assignment of demo_fileset.py, then the daemon. Waits for each step within its bound, printing
progress, and stops everything it started.
A healthy run logs no FATAL line: after the stop the run fails on any in the daemon's log;
--allow-fatal TEXT (repeatable) lets the lines that hold TEXT pass, for a run that provokes a real
failure. The root carries what an installed machine has: a machine id (the serial number of a
machine without one in its firmware derives from it) and the local cache keys, made by
scripts/make-local-cache-keys.

    deployment.py --daemon HXCLD_ROOTED --work DIR [--relay HX_TEST_RELAY] [--big-mib N]
                  [--max-kbps N] [--step-timeout S] [--kill-daemon-at-bytes N]
                  [--kill-relay-at-bytes N] [--kill-daemon-after STEP] [--own-network] [--quiet]
                  [--debian-package]
                  [--sigterm-daemon-at-bytes N] [--sigterm-bound S] [--inventory]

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
--debian-package makes the revision an installer fileset too: a Debian package built here with
dpkg-deb, which the daemon installs with dpkg into the root's own dpkg database (never the
machine's); the run then also waits until dpkg lists it and checks that the revision never
reported "install failed" and that the daemon logged no FATAL line about a macOS program.
After every run nothing in the root may be writable by other accounts but the usage folder (sticky) and
its files.
--portal-as USER (root only) has the server's tickle carry web-service secrets, then connects a
portal as root and one as USER and notes in portals.json whether each saw a secret and whether
its install request was refused. --attack-as USER (root only) tries as USER to plant a link in the
script log's place and to rewrite the stored container's file modes, and notes the outcomes in
attack.json.
--sigterm-daemon-at-bytes sends SIGTERM instead, once that many payload bytes are on disk: the
daemon must end by itself with exit code 0 within --sigterm-bound seconds (default 5); the time
and code go to sigterm.json, then it is started again (the download must resume).
--relay-blackhole names a dead relay instead of the test relay: "tls" (tests/peers/tls-blackhole,
the handshake is never answered) or "drop" (tests/peers/netns-blackhole, packets dropped; root).
--sigterm-at-log TEXT sends SIGTERM once a line of the daemon's log holds TEXT (after the logon;
"{relay}" in TEXT stands for the dead relay's host:port) and ends the run there, with the same bound and record as --sigterm-daemon-at-bytes.
--sigterm-restart-in-files: the server holds the files' first request (the revision's presence check)
instead; SIGTERM once it has it, then it answers again and the daemon starts again (files-stop.json:
when the held request came and when the daemon was started again).
--sigterm-restart-at-log TEXT does the same once the daemon's log holds TEXT (after the container is
on disk), then starts the daemon again and goes on with the run: what the signal interrupted
must be done again; --script-seconds S makes the postflight script wait S seconds before it
writes its line, so that a signal can fall inside it.
With --relay-blackhole alone the whole run goes on: fallback.json then holds when the daemon first
tried the dead relay for the container (its log's time) and when the server received the first
download request.
--damage-key garbled|truncated, after the pass, stops the daemon, replaces the device's private
key with junk or with its first half, and starts it again; the run then waits for a second
enrolment at the identity service and a logon after it.
--unusable-in-the-way folder|immutable (with --damage-key) puts a folder, or an immutable file
(chattr +i; root), where the damaged key is set aside ("client.key.unusable") before the restart:
the daemon must set the key aside under another free name and still enrol again and log on.
--full-folder target|data (root, in a mount namespace of its own) puts a small tmpfs at the
fileset's target folder or at the data folder before the daemon starts: the revision's large file
finds no room there. The run waits for the disk-full status at the server and the postponement,
notes in fullfolder.json what was on disk then, gives the tmpfs room and moves the daemon's clock
past the postponement (ROOT/.test-clock-offset), then goes on with the run.
Every run starts a recording inventory service (tests/peers/recording-https-server): without
--inventory on the daemon's default address (127.0.0.1:20445), taking every update; --inventory
has the logon and tickle answers name one that refuses the first update (400), so that data is
pending, and takes the later ones. After the pass the run waits for that refusal; the update the daemon
sends when it stops is then the second one (inventory/requests.jsonl).
The stop at the end sends SIGTERM; a daemon that does not end within 10 s is killed and the run
fails (daemon-exit.json says how it ended).
--script-as USER (root only) has the server describe the postflight script as owned by USER
and writable by every account (mode 0777): the daemon must refuse to run it and report the
script's failure (its result -1003, not started); what the file looks like afterwards goes to
script.json.
--script-through-link USER (root only) starts the daemon with its system root named through
WORK/door, root's link to WORK; once the daemon has logged on, WORK/door leads to WORK/USER-home/hop
instead, a link of USER's in a folder of USER's, which leads back to WORK. Every file the daemon places lands where it always does, and the path of the
postflight script and the path it resolves to are root's; but USER could point hop elsewhere
between the daemon's check and its start of the script: the daemon must refuse to run it (-1003)
and report that; script.json as with --script-as.
--portal connects the independent python portal (fake-kiosk-portal.py) to the daemon's portal
port as soon as it listens; what it receives is kept in portal.jsonl. --portal-offer has the
server offer a second fileset in the portal (demo_fileset.py --portal-offer). --built-portal PROBE
runs the portal's own code too (PROBE is hx_portal_probe, started once as `PROBE --screen ROOT`,
as root, offscreen): what its window shows goes to screen.log, a line "TIME screen: ..." per change.
--repair, after the pass, stops the daemon (SIGTERM), deletes readme.txt and changes
postflight.sh, runs `HXCLD_ROOTED ROOT -verify` (output in verify.out) and waits for both files
to be restored; then does the same again and starts the daemon, whose first full file check
restores them (its log is read).
--unplaceable puts a folder where readme.txt must go before the daemon starts: the activation
cannot place that file; the run then waits for the failed status at the server and the work
list's end, and for three passes of the work list after its last end.
--server-outage (with --portal), after the pass, stops the management server until the portal
is shown disconnected, then starts it again on the same port until the portal is shown
connected; --tickle-interval S sets the daemon's tickle interval, so that it notices soon.
--bus starts nats-server (tests/peers/nats) on the bus port the daemon derives from its server,
with a certificate for the bus host name from the clients' CA; after the pass, the Node actor
(tests/peers/nats-server-actor) publishes the server's key and sends "get_status" to the device
until it answers; the actor's events are kept in bus.jsonl. --bus-replay then restarts the
daemon (SIGTERM), waits until it answers a fresh get_status, sends the answered command again
exactly as captured and fails the run when it is obeyed (the actor's answer in replay.json).
--hang-relay-at-bytes N (with --relay) stops the test relay with SIGSTOP once that many payload
bytes are on disk: its sockets stay open and nothing answers, as a hung relay does; the run goes
on, hang.json holds when it hung and when the server received the first download request after
that, and the relay is let go again (SIGCONT) only at the end. --io-timeout-ms MS shortens the
daemon's I/O time-out on its connections to the server and the relays (ROOT/.test-io-timeout-ms,
read by hxcld_rooted at start), so that such a hang costs seconds.
--relay-fault hang|slow|close (with --relay) puts tests/peers/fault-proxy.py between the daemon
and the test relay: the daemon is pointed at the proxy, which fails once a connection past the
first --relay-fault-after-connections K (default 0) has carried --relay-fault-at-byte N bytes
back (default 0): it hangs (nothing answered, connections kept open), slows to
--relay-fault-rate bytes per second (default 1024) or closes, and treats every later connection
the same way (a closing relay closes them inside the TLS handshake). After the pass, fault.json
holds when the fault fired and when the server received the first download request ("dlFI" or
"dLAF") after it, with its code; the proxy's events are in proxy/events.jsonl.
--fake-relay-cut N puts a second fake management server in the relay's place (the relay's
certificate, the revision's files): it cuts its first answer to the files' request ("dLAF") N bytes
in, its header included, and closes the connection; fault.json then holds when it did and when
the server received the first download request after it.
--server-cut N has the management server itself cut its first answer to "dLAF" N bytes in, as a
server that closes a connection after its send limit does.
--deb-seconds S (with --debian-package) gives the package a preinst script that waits S seconds,
so that a signal can fall while dpkg installs it.
--requirement-script and --preflight-script add an embedded script of that phase to the revision
(it waits --embedded-script-seconds S first); requirement-ran.txt and preflight-ran.txt in
ROOT/private/var/tmp/hx-demo note each run.
--stop-at-occurrence N: --sigterm-restart-at-log and --sigkill-restart-at-log wait for the Nth line
holding their text, looking every 20 ms (the requirement script runs at the first check and again
at the activation).
--stop-as-systemd: the SIGTERM of --sigterm-restart-at-log goes as a unit's stop without KillMode
sends it, to the daemon's whole control group: here to every process the daemon started first,
then to the daemon 50 ms later, so that its child dies before the daemon handles its signal.
--sigkill-restart-at-log TEXT kills the daemon and every process it started (SIGKILL, as systemd
cleans up a unit whose main process died) once its log holds TEXT, then starts it again.
sigterm.json notes with each SIGTERM the size of the daemon's log as it was sent (log_at_signal)
and whether the revision's Debian package file was still there once the daemon had ended
(installer_present); kills.json notes the log's size for each kill.
--bus-checks (with --bus), after the answer: sends set_preferences in plain JSON on three subjects
longer than client.<id>.<command> (nothing may change), a get_status with a 16-byte Reply-IV
(refused), a flood of protected get_status (--bus-flood N at 1,000 a second, all answered), then
stops the daemon, zeroes its record of obeyed commands and starts it again (it must say what was
lost and answer again); what was seen goes to bus-checks.json.
--bus-replay-earlier-form TORN (with --bus-replay) rewrites the record of obeyed commands as the
previous release kept it (24-byte records, no header, no count file) before the restart, its
last record cut short by TORN bytes.
--bus-guard-volume (with --bus) puts the record of obeyed commands on a 1,100 KiB tmpfs; after the
answer: a flood (--bus-flood N at 1,000 a second, the record's largest size sampled), the volume
filled by another file until commands are refused, the file removed, one answered, a restart
and the replay of that one. --bus-sync-fault: strace makes the daemon's syncs of its record fail
(EIO) for three commands, then lets go. --bus-cut-sync-fault: the record filled to its bound
across a restart, then strace fails (EIO) the sync after the cut of the compaction the next
command makes, and lets go; commands are sent until one is answered (--bus-cut-seconds at most).
--bus-guard-unopenable: the record made immutable across
a restart, 30 commands, then made writable again. What was seen goes to guard-checks.json.
--frozen-config (with --bus; root, in a mount namespace of its own) keeps the configuration folder
(ROOT/usr/local/etc) on a small ext4 volume of its own; after the answer it freezes that volume
(fsfreeze), sends set_preferences, waits for two tickles at the server and for the command's
answer while the write is blocked, then sends SIGTERM and waits for the daemon's log to say so
and that its end waits for the write; only then is the volume thawed, and the daemon must end by
itself (code 0). frozen.json holds what was seen: the answered value, whether it reached the file
while frozen and after the thaw, how long the SIGTERM took to be logged and the stop to reach its
end, and how many threads the stop left running. A run stopped meanwhile thaws the volume.
--inventory-silent-at-stop (with --inventory): before the stop at the end the inventory service
answers nothing more (the update sent at the stop is held): the stop cuts that request short.
The work folder keeps the root, the server's request log and the daemon's log afterwards.
PYTHONPATH must reach the generated python protobuf classes.
"""
import argparse
import fcntl
import json
import select
import os
import select
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from ports import free_port  # noqa: E402
PYTHON = "/usr/bin/python3"
AUTH_PORT = 20443  # where a daemon without settings looks for its device identity
INVENTORY_PORT = 20445  # the inventory service of a daemon whose server names none
BUS_PORT = 20022  # the bus port on the server's host
BUS_HOST = "nats.halvex.internal"  # the name the device expects of a bus node
USER_ID = 42  # the sample's client id
REVISION_ID = 100
ACTIVE = 4
TARGET = "Library/Halvex Demo"
DEB_PACKAGE = "hx-demo"
DEB_VERSION = "1.0-1"
INSTALLED = 7
INSTALL_FAILED = 8
DISK_FULL = 9
SCRIPT_NOT_STARTED = -1003  # a script's result when it could not be (or was not) started
# What a FATAL line names when the daemon called a program or option this platform lacks.
MAC_ONLY = ("/usr/bin/profiles", "fdesetup", "csrutil", "AssetCacheManagerUtil", "pkgutil", "/usr/sbin/installer",
            "launchctl", "TLSHandshakeFirst", "could not be started")
MAKE_KEYS = os.path.join(HERE, "..", "..", "scripts", "make-local-cache-keys")


class Failure(Exception):
    pass


# The only places of a root that every account may write: the usage folder, where each user's
# portal writes (sticky), and what is in it.
WRITABLE_BY_OTHERS = ("private/var/Halvex/appusage",)


def writable_by_others(root, allowed=WRITABLE_BY_OTHERS):
    """What `find ROOT -perm -o+w` lists below root, relative, links aside (their mode means
    nothing), without the allowed places; an allowed folder must carry the sticky bit."""
    found = []
    for folder, folders, names in os.walk(root):
        for name in folders + names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode) or not st.st_mode & stat.S_IWOTH:
                continue
            inside = any(relative == place or relative.startswith(place + "/") for place in allowed)
            if inside and (relative not in allowed or st.st_mode & stat.S_ISVTX):
                continue
            found.append(f"{oct(st.st_mode & 0o7777)} {relative}")
    return sorted(found)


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


def read_jsonl(path):
    """The entries of a JSON-lines file written by a peer; none while it does not exist."""
    found = []
    try:
        with open(path) as f:
            for line in f:
                try:
                    found.append(json.loads(line))
                except ValueError:
                    continue  # a line being written
    except OSError:
        pass
    return found


def requests(state):
    return [e for e in read_jsonl(os.path.join(state, "requests.jsonl")) if e.get("event") == "request"]


# The fileset statuses a deployment meets, by the names the client's status print uses.
STATUS_NAMES = {
    -5: "Waiting for a relay", 2: "Downloading", 3: "Downloaded", 4: "Active", 5: "Passive", 6: "Deleted",
    7: "Installed", 8: "Install failed", 9: "Disk full", 10: "Installer running", 11: "Error",
    12: "Files not found on the server", 13: "Error while downloading", 14: "Associated",
    15: "Relay or server disk full", 19: "Uninstall failed", 21: "Activating", 22: "Script execution failure",
    99: "Waiting for higher priority filesets", 210: "Skipped", 1024: "Requirements met",
}


def status_text(status):
    name = STATUS_NAMES.get(status)
    return f"{status} {name}" if name else str(status)


def statuses(state):
    return [r.get("payload_json", {}) for r in requests(state) if r.get("code") == "ssV2"]


def statuses_of(state, revision=REVISION_ID):
    return [s.get("status") for s in statuses(state) if s.get("fs_revision_id") == revision]



class PipeLines:
    """The lines of a child's pipe, read unbuffered: a line is never left in a buffer where
    select() cannot see it (two lines that arrive together are both returned)."""

    def __init__(self, pipe):
        self.fd = pipe.fileno()
        self.pending = b""
        self.closed = False

    def next(self, deadline):
        """The next line (text, without its end), or None at the pipe's end or the deadline."""
        while b"\n" not in self.pending:
            if self.closed:
                return None
            left = deadline - time.time()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            chunk = os.read(self.fd, 65536)
            if not chunk:
                self.closed = True
                if not self.pending:
                    return None
                self.pending += b"\n"
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode(errors="replace")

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
        self.kiosk_port = free_port()
        self.progress_shown = False

    def say(self, text):
        if not self.args.quiet:
            self.end_progress()
            print(f"[{time.time() - self.started:6.1f} s] {text}", flush=True)

    def progress(self, text):
        # On a terminal one line, rewritten in place; elsewhere (a log, a test) a line each.
        if self.args.quiet:
            return
        if not sys.stdout.isatty():
            self.say(text)
            return
        print(f"\r\033[K[{time.time() - self.started:6.1f} s] {text}", end="", flush=True)
        self.progress_shown = True

    def end_progress(self):
        if self.progress_shown:
            print(flush=True)
            self.progress_shown = False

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
        if self.args.debian_package:
            fileset += ["--deb", self.build_deb(), "--deb-package", DEB_PACKAGE]
            admin = os.path.join(self.root, "var/lib/dpkg")
            for sub in ("info", "updates"):
                os.makedirs(os.path.join(admin, sub))
            open(os.path.join(admin, "status"), "w").close()
            os.makedirs(os.path.join(self.root, "var/log"))
        if self.args.portal_as:
            fileset += ["--web-secrets"]
        if self.args.portal_offer:
            fileset += ["--portal-offer"]
        if self.args.small_files:
            fileset += ["--small-files", str(self.args.small_files)]
        if self.args.script_seconds:
            fileset += ["--script-seconds", str(self.args.script_seconds)]
        for flag in ("requirement_script", "preflight_script"):
            if getattr(self.args, flag):
                fileset += ["--" + flag.replace("_", "-")]
        if self.args.embedded_script_seconds:
            fileset += ["--embedded-script-seconds", str(self.args.embedded_script_seconds)]
        if self.args.script_as:
            import pwd
            fileset += ["--script-owner", str(pwd.getpwnam(self.args.script_as).pw_uid), "--script-mode", "100777"]
        run(fileset)
        if self.args.full_folder:
            self.mount_small_folder()
        if self.args.bus_guard_volume:
            os.makedirs(self.seen_folder(), mode=0o700)
            run(["mount", "-t", "tmpfs", "-o", "size=1100k,mode=0700", "tmpfs", self.seen_folder()])
        if self.args.unplaceable:
            blocker = os.path.join(self.root, TARGET, "readme.txt")
            os.makedirs(blocker)
            with open(os.path.join(blocker, "keep"), "w") as out:
                out.write("a folder where a file must go\n")
        trust = os.path.join(self.root, "private/var/Halvex/trust_store")
        os.makedirs(trust)
        shutil.copy(os.path.join(self.pki, "ca.crt"), trust)
        os.makedirs(os.path.join(self.root, "usr/local/etc"))
        if self.args.frozen_config:
            self.mount_config_volume()
        run([MAKE_KEYS, os.path.join(self.root, "usr/local/etc")])
        os.makedirs(os.path.join(self.root, "etc"), exist_ok=True)
        with open(os.path.join(self.root, "etc/machine-id"), "w") as out:
            out.write(os.urandom(16).hex() + "\n")
        if self.args.io_timeout_ms:
            with open(os.path.join(self.root, ".test-io-timeout-ms"), "w") as out:
                out.write(f"{self.args.io_timeout_ms}\n")

    def full_folder_path(self):
        return os.path.join(self.root, TARGET if self.args.full_folder == "target" else "private/var/Halvex")

    def mount_small_folder(self):
        """A tmpfs with room for the small files but not for the large one."""
        folder = self.full_folder_path()
        os.makedirs(folder, exist_ok=True)
        size = "512k" if self.args.full_folder == "target" else "2m"
        run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0755", "tmpfs", folder])

    def run_full_folder(self):
        self.step("logon", "logon", lambda: "F2BL" in self.codes() or "HXIL" in self.codes())
        self.wait("the disk-full status at the server", lambda: DISK_FULL in statuses_of(self.state))
        # The full check after the first pass plans a disk-full revision again at once (it fails
        # the same way): what follows the postponement is read once the work list is idle.
        def idle_after_postponement():
            text = self.log_text()
            at = text.rfind("by 1800 seconds...")
            if at < 0:
                return False
            ran = [l for l in text[at:].splitlines() if "Processing: end action" in l and not l.endswith("result: -2")]
            return not ran and text[at:].count("processWorkList()") >= 3
        self.wait("the postponement, the work list idle after it", idle_after_postponement)
        target = os.path.join(self.root, TARGET)
        data = os.path.join(self.root, "private/var/Halvex")
        found = {
            "statuses": statuses_of(self.state),
            "postflight_ran": os.path.exists(os.path.join(target, "postflight-ran.txt")),
            "payload_in_place": os.path.exists(os.path.join(target, "payload.bin")),
            "partial_left": os.path.exists(os.path.join(data, "HX1002")),
            "server_downloads": self.codes().count("dLAF"),
        }
        self.say("== " + ", ".join(f"{k} {v}" for k, v in found.items()))
        self.say("== room in the full folder again; the daemon's clock past the postponement")
        run(["mount", "-o", "remount,size=64m", self.full_folder_path()])
        with open(os.path.join(self.root, ".test-clock-offset"), "w") as out:
            out.write("1900\n")
        found["log_at_space"] = len(self.log_text())
        with open(os.path.join(self.work, "fullfolder.json"), "w") as out:
            json.dump(found, out, indent=1)
        self.run_steps(after_container=True)
        self.wait("the work list ended", lambda: "Installation(s) Completed." in self.log_text()[found["log_at_space"]:])
        # The tmpfs goes with the run's mount namespace: what it holds now is noted here.
        with open(os.path.join(target, "postflight-ran.txt")) as f:
            found["postflight_lines_at_end"] = f.read().count("postflight ran")
        found["payload_size_at_end"] = os.path.getsize(os.path.join(target, "payload.bin"))
        with open(os.path.join(self.work, "fullfolder.json"), "w") as out:
            json.dump(found, out, indent=1)

    def build_deb(self):
        tree = os.path.join(self.work, "deb-tree")
        os.makedirs(os.path.join(tree, "DEBIAN"))
        os.makedirs(os.path.join(tree, "opt", DEB_PACKAGE))
        with open(os.path.join(tree, "DEBIAN", "control"), "w") as out:
            out.write(f"Package: {DEB_PACKAGE}\nVersion: {DEB_VERSION}\nArchitecture: all\n"
                      "Maintainer: Tests <tests@example.org>\nDescription: delivered by the deployment test\n")
        with open(os.path.join(tree, "opt", DEB_PACKAGE, "installed.txt"), "w") as out:
            out.write("installed by dpkg\n")
        if self.args.deb_seconds:
            preinst = os.path.join(tree, "DEBIAN", "preinst")
            with open(preinst, "w") as out:
                out.write(f"#!/bin/sh\nsleep {self.args.deb_seconds}\n")
            os.chmod(preinst, 0o755)
        deb = os.path.join(self.work, f"{DEB_PACKAGE}_{DEB_VERSION}_all.deb")
        run(["dpkg-deb", "--root-owner-group", "--build", tree, deb])
        return deb

    def deb_installed(self):
        result = subprocess.run(["dpkg-query", "--admindir=" + os.path.join(self.root, "var/lib/dpkg"), "--show",
                                 "--showformat=${db:Status-Status} ${Version}", DEB_PACKAGE],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return (result.stdout.decode() == f"installed {DEB_VERSION}"
                and os.path.isfile(os.path.join(self.root, "opt", DEB_PACKAGE, "installed.txt")))

    def check_debian_package(self):
        own = [s.get("status") for s in statuses(self.state) if s.get("fs_revision_id") == REVISION_ID]
        if INSTALL_FAILED in own:
            raise Failure(f"the revision reported install failed: {own}")
        full = [r.get("payload_json", {}) for r in requests(self.state) if r.get("code") == "fsV2"]
        last = [s.get("status") for s in (full[-1].get("filesetStatus", []) if full else [])
                if s.get("fs_revision_id") == REVISION_ID]
        if last != [INSTALLED]:
            raise Failure(f"the last full status lists the revision as {last}, not installed ({INSTALLED})")
        with open(self.log, errors="replace") as f:
            fatal = [l for l in f if "|FATAL|" in l and any(name in l for name in MAC_ONLY)]
        if fatal:
            raise Failure("FATAL lines about macOS programs:\n" + "".join(fatal[:5]))
        self.say(f"== {DEB_PACKAGE} {DEB_VERSION} installed by dpkg, the revision installed through the full checks")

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
        # Without --inventory the server names no inventory service: the daemon sends to its
        # default one, which runs here as on an installation, so the update sent at the stop finds it.
        self.start_inventory(None if self.args.inventory else INVENTORY_PORT)
        if self.args.bus:
            self.start_bus()
        if self.args.sigterm_restart_in_container:
            self.container_mode("stall")
        if self.args.sigterm_restart_in_files:
            self.files_mode("stall")
        if self.args.server_cut is not None:
            self.change_behaviour(lambda b: b.setdefault("cut_first_reply", {}).update(dLAF=self.args.server_cut))
        relay_keys = ""
        if self.args.inventory:
            # No position: the loopback-only network has none, and asking waits the position
            # request's 30 s time-out in every scan before the first update may leave.
            relay_keys += "  <key>locationRefreshInterval</key><integer>0</integer>\n"
        if self.args.inventory and not self.args.tickle_interval:
            # The first inventory update leaves three quarters to five quarters of the tickle
            # interval after the scans: 15 s instead of about two minutes.
            relay_keys += "  <key>tickleInterval</key><integer>15</integer>\n"
        if self.args.relay_blackhole:
            relay_keys += self.start_blackhole()
        elif self.args.fake_relay_cut is not None:
            relay_keys += self.start_fake_relay()
        elif self.args.relay:
            relay = [os.path.join(HERE, "hx-test-relay"), "start", self.relay_state, self.args.relay, "--data",
                     self.relay_data, "--cert", f"{self.pki}/relay.crt", "--key", f"{self.pki}/relay.key",
                     "--ca", f"{self.pki}/clients.crt", "--log", os.path.join(self.work, "relay-messages.log")]
            if self.args.max_kbps:
                relay += ["--max-kbps", str(self.args.max_kbps)]
            out = run(relay).stdout.decode()
            self.relay_port = int(out.split("PORT=")[1].split()[0])
            self.say(f"== relay on 127.0.0.1:{self.relay_port}")
            daemon_port = self.start_fault_proxy() if self.args.relay_fault else self.relay_port
            relay_keys += ("  <key>dravik1</key><string>127.0.0.1</string>\n"
                          f"  <key>dravik1Port</key><integer>{daemon_port - 1}</integer>\n"
                          "  <key>connectorProbeAttempts</key><integer>1</integer>\n")
        self.kiosk_port = free_port()
        with open(os.path.join(self.root, "usr/local/etc/hxcld.plist"), "w") as out:
            out.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>\n'
                      "  <key>server</key><string>127.0.0.1</string>\n"
                      f"  <key>primaryPort</key><integer>{self.server_port - 2}</integer>\n"
                      "  <key>hxUser</key><string>demo-mac</string>\n"
                      "  <key>debugLevel</key><integer>101</integer>\n"
                      f"  <key>monitorPort</key><integer>{free_port()}</integer>\n"
                      f"  <key>kioskPort</key><integer>{self.kiosk_port}</integer>\n"
                      + relay_keys
                      + (f"  <key>tickleInterval</key><integer>{self.args.tickle_interval}</integer>\n"
                         if self.args.tickle_interval else "") +
                      "</dict></plist>\n")

    def start_blackhole(self):
        script = "tls-blackhole" if self.args.relay_blackhole == "tls" else "netns-blackhole"
        self.blackhole = (os.path.join(HERE, script), os.path.join(self.work, "blackhole"))
        out = run([self.blackhole[0], "start", self.blackhole[1]]).stdout.decode()
        host = "127.0.0.1"
        port = int(out.split("PORT=")[1].split()[0])
        if "HOST=" in out:
            host = out.split("HOST=")[1].split()[0]
            port = 20443  # every packet to the namespace is dropped; relay ports below 1024 are refused
        self.relay_address = f"{host}:{port}"
        self.say(f"== dead relay ({script}) at {host}:{port}")
        return (f"  <key>dravik1</key><string>{host}</string>\n"
                f"  <key>dravik1Port</key><integer>{port - 1}</integer>\n"
                "  <key>connectorProbeAttempts</key><integer>1</integer>\n")

    def start_fake_relay(self):
        """A second fake management server in the relay's place, with the relay's certificate,
        serving the revision as the server does but cutting its first answer to "dLAF"
        --fake-relay-cut bytes in (its header included), then closing the connection."""
        self.fake_relay_state = os.path.join(self.work, "fake-relay")
        os.makedirs(self.fake_relay_state)
        with open(os.path.join(self.state, "behaviour.json")) as f:
            served = json.load(f)
        relay = {key: served[key] for key in ("files", "crcs", "max_kbps") if key in served}
        relay["cut_first_reply"] = {"dLAF": self.args.fake_relay_cut}
        with open(os.path.join(self.fake_relay_state, "behaviour.json"), "w") as out:
            json.dump(relay, out)
        out = run([os.path.join(HERE, "fake-management-server"), "start", self.fake_relay_state,
                   f"{self.pki}/relay.crt", f"{self.pki}/relay.key", "--client-ca", f"{self.pki}/clients.crt",
                   "--name", "relay"]).stdout.decode()
        port = int(out.split("PORT=")[1].split()[0])
        self.say(f"== a relay that cuts its first files' answer {self.args.fake_relay_cut} bytes in: 127.0.0.1:{port}")
        return ("  <key>dravik1</key><string>127.0.0.1</string>\n"
                f"  <key>dravik1Port</key><integer>{port - 1}</integer>\n"
                "  <key>connectorProbeAttempts</key><integer>1</integer>\n")

    def note_relay_cut(self):
        """When the relay cut its answer, and when the server received the first download
        request after that (fault.json, as for --relay-fault)."""
        cuts = [e for e in read_jsonl(os.path.join(self.fake_relay_state, "requests.jsonl"))
                if e.get("event") == "reply_cut"]
        found = {"fault": cuts[0] if cuts else None}
        if cuts:
            at = cuts[0]["time"]
            served = [r for r in requests(self.state) if r.get("code") in ("dlFI", "dLAF") and r.get("time", 0) >= at]
            if served:
                found.update(server_first_download=served[0]["time"], code=served[0]["code"],
                             seconds=served[0]["time"] - at)
        with open(os.path.join(self.work, "fault.json"), "w") as out:
            json.dump(found, out)
        self.say(f"== the server took over {found.get('seconds')} s after the relay's cut")

    def start_fault_proxy(self):
        self.proxy_state = os.path.join(self.work, "proxy")
        os.makedirs(self.proxy_state)
        self.start([PYTHON, os.path.join(HERE, "fault-proxy.py"), "--upstream", f"127.0.0.1:{self.relay_port}",
                    "--state", self.proxy_state, "--fault", self.args.relay_fault,
                    "--at-byte", str(self.args.relay_fault_at_byte),
                    "--after-connections", str(self.args.relay_fault_after_connections),
                    "--rate", str(self.args.relay_fault_rate)], "proxy.log")
        port_file = os.path.join(self.proxy_state, "port")
        deadline = time.time() + 10
        while not os.path.exists(port_file):
            if time.time() > deadline:
                raise Failure("the fault proxy did not start (see proxy.log)")
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.read())
        self.say(f"== the relay behind a proxy that will {self.args.relay_fault}: 127.0.0.1:{port}")
        return port

    def note_relay_fault(self):
        """When the proxy's fault fired, and when the server received the first download
        request after it."""
        fired = [e for e in read_jsonl(os.path.join(self.proxy_state, "events.jsonl")) if e.get("event") == "fault"]
        found = {"fault": fired[0] if fired else None}
        if fired:
            at = fired[0]["time"]
            served = [r for r in requests(self.state)
                      if r.get("code") in ("dlFI", "dLAF") and r.get("time", 0) >= at]
            if served:
                found.update(server_first_download=served[0]["time"], code=served[0]["code"],
                             seconds=served[0]["time"] - at)
        with open(os.path.join(self.work, "fault.json"), "w") as out:
            json.dump(found, out)
        self.say(f"== the server took over {found.get('seconds')} s after the relay's fault")

    def log_has(self, text):
        try:
            with open(self.log, errors="replace") as f:
                return any(text in line for line in f)
        except OSError:
            return False

    def start_inventory(self, default_port=None):
        """With default_port, the daemon's default service, which takes every update and which the
        server's answers do not name."""
        if default_port and not port_free(default_port):
            raise Failure(f"port {default_port} (the default inventory service) is in use")
        self.inventory_state = os.path.join(self.work, "inventory")
        os.makedirs(self.inventory_state)
        table = [{"method": "PATCH", "status": 200, "body": "{}"}]
        if default_port is None:
            table.insert(0, {"method": "PATCH", "status": 400, "body": "{\"detail\": \"not yet\"}", "times": 1})
        with open(os.path.join(self.inventory_state, "table.json"), "w") as out:
            json.dump(table, out)
        out = run([os.path.join(HERE, "recording-https-server"), "start", self.inventory_state,
                   f"{self.pki}/server.crt", f"{self.pki}/server.key"]
                  + ([str(default_port)] if default_port else [])).stdout.decode()
        port = int(out.split("PORT=")[1].split()[0])
        self.say(f"== inventory service on 127.0.0.1:{port}")
        if default_port:
            return
        settings = {"host": "127.0.0.1", "server_ssl_port": port, "shared_secret": "inventory-secret"}
        # Added to the sample's logon and tickle answers.
        def name_inventory(behaviour):
            replies = behaviour.setdefault("replies", {})
            for code, kind in (("F2BL", "gpb_client.LoginResponse"), ("HXIL", None),
                               ("HXtk", "gpb_client.TickleResponse")):
                if kind is None and code not in replies:
                    continue  # answered only where the sample answers it
                reply = replies.setdefault(code, {"type": kind, "json": {}})
                reply.setdefault("json", {})["inventory_settings"] = settings
        self.change_behaviour(name_inventory)

    def change_behaviour(self, change):
        """Applies change to the server's behaviour.json, which the server reads afresh for every
        connection, and puts it in place in one rename."""
        behaviour_path = os.path.join(self.state, "behaviour.json")
        try:
            with open(behaviour_path) as f:
                behaviour = json.load(f)
        except (OSError, ValueError):
            behaviour = {}
        change(behaviour)
        with open(behaviour_path + ".new", "w") as f:
            json.dump(behaviour, f)
        os.replace(behaviour_path + ".new", behaviour_path)

    def container_mode(self, mode):
        """How the server answers the revision's container request from now on (None: it answers)."""
        def set_mode(behaviour):
            modes = behaviour.setdefault("modes", {})
            if mode:
                modes["dlFI:F"] = mode
            else:
                modes.pop("dlFI:F", None)
        self.change_behaviour(set_mode)

    def files_mode(self, mode):
        """How the server answers the first request of the files' download, the revision's presence
        check ("gFIN"), from now on (None: it answers)."""
        def set_mode(behaviour):
            modes = behaviour.setdefault("modes", {})
            if mode:
                modes["gFIN"] = mode
            else:
                modes.pop("gFIN", None)
        self.change_behaviour(set_mode)

    def stop_as_the_files_download_begins(self):
        """SIGTERM once the server holds the files' first request, then the server answers again
        and the daemon starts again; files-stop.json notes when the held request came and when
        the restarted daemon was started."""
        self.wait("the files' first request held by the server", lambda: "gFIN" in self.codes())
        held = min(r["time"] for r in requests(self.state) if r.get("code") == "gFIN")
        self.sigterm_daemon("as the files' download begins")
        self.files_mode(None)
        restarted = time.time()
        self.start_daemon()
        with open(os.path.join(self.work, "files-stop.json"), "w") as out:
            json.dump({"held_request": held, "restarted": restarted}, out)

    def start_bus(self):
        if not port_free(BUS_PORT):
            raise Failure(f"port {BUS_PORT} (the bus) is in use")
        pki = self.pki
        req = ["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-days", "2"]
        with open(f"{pki}/bus-ext", "w") as out:
            out.write(f"subjectAltName=DNS:{BUS_HOST}\n")
        for name, cn in (("bus", BUS_HOST), ("actor", "server.actor")):
            run(req + ["-subj", f"/CN={cn}", "-keyout", f"{pki}/{name}.key", "-out", f"{pki}/{name}.csr"])
            run(["openssl", "x509", "-req", "-in", f"{pki}/{name}.csr", "-CA", f"{pki}/clients.crt", "-CAkey",
                 f"{pki}/clients.key", "-CAcreateserial", "-days", "2", "-extfile", f"{pki}/bus-ext",
                 "-out", f"{pki}/{name}.crt"])
        self.bus_state = os.path.join(self.work, "bus")
        run([os.path.join(HERE, "nats"), "start", self.bus_state, "--cert", f"{pki}/bus.crt", "--key",
             f"{pki}/bus.key", "--ca", f"{pki}/clients.crt", "--port", str(BUS_PORT)])
        self.say(f"== bus on 127.0.0.1:{BUS_PORT}")
        # The server's key bucket exists before the device looks for it, as on a real bus; the
        # actor that answers the device later puts its own key there.
        self.publish_key_once()

    def publish_key_once(self):
        actor = subprocess.Popen([os.path.join(HERE, "nats-server-actor", "start"), f"tls://127.0.0.1:{BUS_PORT}",
                                  f"{self.pki}/clients.crt", f"{self.pki}/actor.crt", f"{self.pki}/actor.key",
                                  f"{self.pki}/actor.crt", BUS_HOST],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=open(os.path.join(self.work, "actor.log"), "ab"), start_new_session=True)
        self.processes.append(actor)
        actor.stdin.write(b'{"cmd": "publish-key", "id": 1}\n')
        actor.stdin.flush()
        end = time.time() + 60
        lines = PipeLines(actor.stdout)
        while True:
            line = lines.next(end)
            if line is None:
                break
            try:
                event = json.loads(line)
            except ValueError:
                continue
            if event.get("event") == "failed":
                break
            if event.get("id") == 1:
                actor.stdin.close()
                actor.wait(10)
                return
        raise Failure("the actor could not put the server's key on the bus (see actor.log)")

    def device_certificate(self):
        for folder, _, names in os.walk(os.path.join(self.root, "private/var/Halvex")):
            if "client.crt" in names:
                return os.path.join(folder, "client.crt")
        return None

    def bus_events(self):
        return read_jsonl(os.path.join(self.work, "bus.jsonl"))

    def run_bus_command(self):
        self.wait("the device's certificate", lambda: self.device_certificate() is not None)
        log = open(os.path.join(self.work, "bus.jsonl"), "ab")
        actor = subprocess.Popen([os.path.join(HERE, "nats-server-actor", "start"), f"tls://127.0.0.1:{BUS_PORT}",
                                  f"{self.pki}/clients.crt", f"{self.pki}/actor.crt", f"{self.pki}/actor.key",
                                  self.device_certificate(), BUS_HOST],
                                 stdin=subprocess.PIPE, stdout=log, stderr=open(os.path.join(self.work, "actor.log"), "ab"),
                                 start_new_session=True)
        self.processes.append(actor)
        self.wait("the actor on the bus", lambda: any(e.get("event") in ("ready", "failed") for e in self.bus_events()))
        if any(e.get("event") == "failed" for e in self.bus_events()):
            raise Failure("the actor could not reach the bus (see bus.jsonl)")
        next_id = [1]

        def command(body):
            body["id"] = next_id[0]
            next_id[0] += 1
            actor.stdin.write((json.dumps(body) + "\n").encode())
            actor.stdin.flush()
            return body["id"]

        self.bus_command = command
        command({"cmd": "publish-key"})
        self.ask_status_until_answered("the device's answer to get_status over the bus")
        if self.args.frozen_config:
            self.run_frozen_config()
            return
        if self.args.bus_replay:
            self.replay_after_restart()
        if self.args.bus_checks:
            self.run_bus_checks()
        if self.args.bus_guard_volume or self.args.bus_sync_fault or self.args.bus_guard_unopenable \
                or self.args.bus_cut_sync_fault:
            self.run_guard_checks()

    def ask_status_until_answered(self, what):
        """Sends get_status until one is answered; the id of that command."""
        asked = []

        def answered():
            for event in self.bus_events():
                if event.get("id") in asked and event.get("result") == "ok":
                    self.answered_id = event["id"]
                    return True
            if not asked or any(e.get("id") == asked[-1] for e in self.bus_events()):
                # The device subscribes once it is on the bus with its client id: ask again.
                asked.append(self.bus_command({"cmd": "send", "subject": f"client.{USER_ID}.get_status",
                                               "payload": "{}", "timeout": 3000}))
            return False

        self.wait(what, answered)
        return self.answered_id

    def replay_after_restart(self):
        """The command the device obeyed, sent again as captured once the restarted daemon is
        back on the bus (it answers a fresh one): refused, as a replay; replay.json says how."""
        captured = self.answered_id
        self.say("== stopping the daemon (SIGTERM) and starting it again")
        # A stop that crashed (a handler outliving the bus controller) says so here, not as a
        # refusal that went missing later.
        self.daemon.terminate()
        try:
            code = self.daemon.wait(60)
        except subprocess.TimeoutExpired:
            self.daemon.kill()
            self.daemon.wait()
            raise Failure("the daemon did not end within 60 s of SIGTERM before its restart")
        self.daemon = None
        if code != 0:
            raise Failure(f"the daemon ended with {code} after SIGTERM before its restart")
        if self.args.bus_replay_earlier_form is not None:
            self.write_earlier_form(self.args.bus_replay_earlier_form)
        self.start_daemon()
        self.ask_status_until_answered("the restarted daemon's answer to a fresh get_status")
        # A refusal is the device's answer at once; a loaded machine may take its time to send it.
        replay = self.bus_command({"cmd": "send", "replayOf": captured, "timeout": 20000})
        self.wait("the answer to the replayed command", lambda: any(e.get("id") == replay for e in self.bus_events()))
        event = next(e for e in self.bus_events() if e.get("id") == replay)
        with open(os.path.join(self.work, "replay.json"), "w") as f:
            json.dump(event, f)
        if event.get("result") == "ok":
            raise Failure("the restarted daemon obeyed a command captured before its restart")

    def run_bus_checks(self):
        """What an attacker on the bus, a flood and a damaged record of obeyed commands meet."""
        import base64
        import plistlib
        plist = os.path.join(self.root, "usr/local/etc/hxcld.plist")

        def settings():
            with open(plist, "rb") as f:
                return plistlib.load(f)

        results = {}
        before = settings()
        change = json.dumps({"dravik1": "relay.attacker.example", "dravik1Port": 20030, "tickleTime": 5,
                             "debugLevel": 7})
        subjects = [f"client.{USER_ID}.x.set_preferences", f"client.{USER_ID}.a.b.set_preferences",
                    f"client.{USER_ID}.y.client.{USER_ID}.set_preferences"]
        for subject in subjects:
            ident = self.bus_command({"cmd": "publish", "subject": subject, "payload": change})
            self.wait(f"the publication on {subject}", lambda: any(e.get("id") == ident for e in self.bus_events()))
        self.wait("the refusals of the longer subjects",
                  lambda: all(f"[onClientMsg] refused the message on {s}" in self.log_text() for s in subjects))
        results["settingsUnchanged"] = settings() == before
        ident = self.bus_command({"cmd": "send", "subject": f"client.{USER_ID}.get_status", "payload": "{}",
                                  "replyIV": base64.b64encode(b"r" * 16).decode(), "timeout": 3000})
        self.wait("the answer to a 16-byte Reply-IV", lambda: any(e.get("id") == ident for e in self.bus_events()))
        results["longReplyIV"] = next(e for e in self.bus_events() if e.get("id") == ident)
        ident = self.bus_command({"cmd": "flood", "subject": f"client.{USER_ID}.get_status", "payload": "{}",
                                  "count": self.args.bus_flood, "rate": 1000, "timeout": 10000})
        self.wait("the flood's answers", lambda: any(e.get("id") == ident for e in self.bus_events()))
        results["flood"] = next(e for e in self.bus_events() if e.get("id") == ident)
        self.say("== stopping the daemon, zeroing its record of obeyed commands, starting it again")
        self.stop_daemon()
        seen = os.path.join(self.root, "private/var/Halvex/seen_requests")
        zeroed = []
        for name in sorted(os.listdir(seen)) if os.path.isdir(seen) else []:
            path = os.path.join(seen, name)
            if name.endswith(".seen") and os.path.isfile(path) and not os.path.islink(path):
                size = os.path.getsize(path)
                with open(path, "r+b") as f:
                    f.write(b"\0" * size)
                zeroed.append(name)
        results["zeroed"] = zeroed
        self.start_daemon()
        self.ask_status_until_answered("the restarted daemon's answer after its record was zeroed")
        results["damageReported"] = [line for line in self.log_text().splitlines()
                                     if "[ReplayGuard] the seen requests of key" in line]
        with open(os.path.join(self.work, "bus-checks.json"), "w") as f:
            json.dump(results, f)
        if not results["settingsUnchanged"]:
            raise Failure("a command on a longer subject changed the daemon's settings")
        if results["longReplyIV"].get("result") == "ok":
            raise Failure("the daemon obeyed a command with a 16-byte Reply-IV")
        if results["flood"].get("results", {}).get("ok") != self.args.bus_flood:
            raise Failure(f"not every command of the flood was answered: {results['flood']}")
        if not results["damageReported"]:
            raise Failure("the restarted daemon did not say that its record of obeyed commands was damaged")

    def seen_folder(self):
        return os.path.join(self.root, "private/var/Halvex/seen_requests")

    def seen_file(self):
        """The record of obeyed commands of the key in use: the newest one."""
        folder = self.seen_folder()
        files = [os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".seen")] \
            if os.path.isdir(folder) else []
        files = [f for f in files if os.path.isfile(f) and not os.path.islink(f)]
        return max(files, key=os.path.getmtime) if files else None

    def send_status(self, what, **extra):
        """One get_status (or the replay of one), its answer's event."""
        command = {"cmd": "send", "subject": f"client.{USER_ID}.get_status", "payload": "{}", "timeout": 3000}
        command.update(extra)
        ident = self.bus_command(command)
        self.wait(what, lambda: any(e.get("id") == ident for e in self.bus_events()))
        return next(e for e in self.bus_events() if e.get("id") == ident)

    @staticmethod
    def refused_by_the_device(event):
        # The device's own refusal carries its status header; the bus's no-responders has none.
        return event.get("result") == "no-responders" and "Status" in event.get("headers", {})

    def guard_lines(self, since=0):
        return [line for line in self.log_text()[since:].splitlines() if "[ReplayGuard]" in line]

    def run_guard_volume(self, results):
        """The record on its own small volume: a flood past two compactions, the volume filled
        by something else, room again, a restart."""
        seen = self.seen_file()
        largest = [0]

        def sample():
            try:
                largest[0] = max(largest[0], os.path.getsize(seen))
            except OSError:
                pass

        ident = self.bus_command({"cmd": "flood", "subject": f"client.{USER_ID}.get_status", "payload": "{}",
                                  "count": self.args.bus_flood, "rate": 1000, "timeout": 10000})

        def flooded():
            sample()
            return any(e.get("id") == ident for e in self.bus_events())

        self.wait("the flood's answers", flooded)
        results["flood"] = next(e for e in self.bus_events() if e.get("id") == ident)
        self.say("== filling the record's volume")
        filler = os.path.join(self.seen_folder(), "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(fd, b"f" * 4096) > 0:
                pass
        except OSError:
            pass
        finally:
            os.close(fd)
        # The file's last page may still take a few records.
        answered_on_full = 0
        refused = []
        while len(refused) < 5 and answered_on_full < 300:
            event = self.send_status("an answer on the full volume")
            if self.refused_by_the_device(event):
                refused.append(event)
            elif event.get("result") == "ok" and not refused:
                answered_on_full += 1
            else:
                refused.append(event)
        sample()
        results["refusedOnFull"] = sum(1 for e in refused if self.refused_by_the_device(e))
        results["sizeOnFull"] = os.path.getsize(seen)
        os.remove(filler)
        self.say("== room again on the record's volume")
        answered = self.send_status("the answer once there is room")
        results["answeredWithRoom"] = answered.get("result")
        results["largestSize"] = largest[0]
        results["linesBeforeRestart"] = self.guard_lines()
        self.say("== stopping the daemon and starting it again")
        self.stop_daemon()
        at_restart = len(self.log_text())
        self.start_daemon()
        self.ask_status_until_answered("the restarted daemon's answer on the small volume")
        replay = self.send_status("the replay after the restart", replayOf=answered.get("id"))
        results["replayAfterRestart"] = replay.get("result")
        results["linesAfterRestart"] = self.guard_lines(at_restart)

    def write_earlier_form(self, torn):
        """Each record of obeyed commands as the previous release kept it (24-byte records, no
        header, no count), its last record cut short by `torn` bytes."""
        folder = self.seen_folder()
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if name.endswith(".kept"):
                os.remove(path)
            elif name.endswith(".seen"):
                with open(path, "rb") as f:
                    data = f.read()
                body = data[8:] if data.startswith(b"HXSEEN2\n") else data
                records = [body[at:at + 24] for at in range(0, len(body) - 27, 28)]
                with open(path, "wb") as f:
                    f.write(b"".join(records) + os.urandom(24)[:torn])

    def attach_strace(self, expressions, path, trace):
        """strace on the running daemon with the -e expressions given, on the file at path alone,
        once it has attached (its output to trace)."""
        strace = subprocess.Popen(["strace", "-f", "-p", str(self.daemon.pid), "-e", "signal=none", "-e"]
                                  + expressions + ["-P", path, "-o", trace], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True)
        self.processes.append(strace)
        lines = PipeLines(strace.stderr)
        end = time.time() + 30
        while True:
            line = lines.next(end)
            if line is None:
                raise Failure("strace did not attach to the daemon")
            if "attached" in line:
                return strace

    def run_sync_fault(self, results):
        """The daemon's syncs of its record fail (strace injects EIO into them): the commands they
        cover are refused; once they work again, commands are answered."""
        seen = self.seen_file()
        trace = os.path.join(self.work, "sync-fault.strace")
        strace = self.attach_strace(["trace=fsync,fdatasync", "-e", "inject=fsync,fdatasync:error=EIO"], seen,
                                    trace)
        results["whileFailing"] = [self.send_status("an answer while the syncs fail").get("result") for _ in range(3)]
        results["refusedWhileFailing"] = results["whileFailing"].count("no-responders")
        strace.terminate()
        strace.wait(10)
        with open(trace, errors="replace") as f:
            results["injected"] = sum(1 for line in f if "(INJECTED)" in line)
        results["afterwards"] = self.send_status("the answer once the syncs work").get("result")

    def fill_record_to(self, records):
        """The record of the key in use holds `records` records of fresh IVs (the header "HXSEEN2\\n",
        then 12-byte request IV, 12-byte reply IV and the CRC-32 of those 24 bytes, big-endian),
        its count file saying so. While the daemon is stopped."""
        seen = self.seen_file()
        body = bytearray()
        for _ in range(records):
            ivs = os.urandom(24)
            body += ivs + struct.pack(">I", zlib.crc32(ivs))
        with open(seen, "wb") as f:
            f.write(b"HXSEEN2\n" + bytes(body))
        with open(seen[:-len(".seen")] + ".kept", "wb") as f:
            f.write(str(records).ljust(19).encode() + b"\n")
        return seen

    def run_cut_sync_fault(self, results):
        """One failed sync after a compaction's cut: the record one short of its bound across a
        restart, one answer makes it full; strace fails the second sync of the record by the thread
        that compacts (its copy's sync is the first) and lets go after one injection. Commands are
        then sent until one is answered, for --bus-cut-seconds at most."""
        self.stop_daemon()
        seen = self.fill_record_to(2 * 16384 - 1)
        at_start = len(self.log_text())
        self.start_daemon()
        self.ask_status_until_answered("the restarted daemon's answer, which fills the record")
        results["sizeFull"] = os.path.getsize(seen)
        trace = os.path.join(self.work, "cut-sync-fault.strace")
        strace = self.attach_strace(["trace=fdatasync", "-e", "inject=fdatasync:error=EIO:when=2"], seen, trace)
        results["atTheCut"] = self.send_status("the command whose record's compaction fails its cut's sync")
        strace.terminate()
        strace.wait(10)
        with open(trace, errors="replace") as f:
            results["injected"] = [line.strip() for line in f if "(INJECTED)" in line]
        results["sizeAfterCut"] = os.path.getsize(seen)
        after = []
        end = time.time() + self.args.bus_cut_seconds
        while time.time() < end:
            event = self.send_status("a command after the failed sync")
            after.append(event.get("result") if not self.refused_by_the_device(event) else "refused")
            if event.get("result") == "ok":
                break
        results["after"] = after
        results["answeredAfter"] = after[-1] == "ok" if after else False
        results["lines"] = self.guard_lines(at_start)
        results["largestSize"] = os.path.getsize(seen)

    def run_unopenable(self, results):
        """The record cannot be opened at the start (made immutable): 30 commands are refused and
        the log says so once; once it can be opened, the daemon answers by itself."""
        seen = self.seen_file()
        self.stop_daemon()
        run(["chattr", "+i", seen])
        self.immutable = seen
        at_start = len(self.log_text())
        self.start_daemon()

        def refused():
            return self.refused_by_the_device(self.send_status("the restarted daemon's refusal"))

        # Once it has the server's key it opens the record: only then do the refusals count.
        self.wait("the restarted daemon's record opened", lambda: self.guard_lines(at_start))
        self.wait("the restarted daemon on the bus, refusing", refused)
        results["refused"] = sum(1 for _ in range(30) if refused())
        results["lines"] = self.guard_lines(at_start)
        run(["chattr", "-i", seen])
        self.immutable = None
        self.wait("an answer once the record can be opened",
                  lambda: self.send_status("an answer once it can be opened").get("result") == "ok")
        results["linesAtTheEnd"] = self.guard_lines(at_start)

    def run_guard_checks(self):
        results = {}
        try:
            if self.args.bus_guard_volume:
                self.run_guard_volume(results)
            if self.args.bus_sync_fault:
                self.run_sync_fault(results)
            if self.args.bus_guard_unopenable:
                self.run_unopenable(results)
            if self.args.bus_cut_sync_fault:
                self.run_cut_sync_fault(results)
        finally:
            with open(os.path.join(self.work, "guard-checks.json"), "w") as f:
                json.dump(results, f)
    def config_folder(self):
        return os.path.join(self.root, "usr/local/etc")

    def mount_config_volume(self):
        """A small ext4 volume of its own at the configuration folder, which fsfreeze can freeze
        (a tmpfs cannot be frozen)."""
        image = os.path.join(self.work, "config-volume.img")
        with open(image, "wb") as f:
            f.truncate(16 << 20)
        run(["mkfs.ext4", "-q", "-F", image])
        run(["mount", "-o", "loop", image, self.config_folder()])
        self.frozen = False
        # A run ended by the test's guard thaws it, or the daemon could never end.
        def thaw_and_exit(signum, frame):
            self.thaw_config_volume()
            raise SystemExit(1)
        signal.signal(signal.SIGTERM, thaw_and_exit)

    def thaw_config_volume(self):
        if getattr(self, "frozen", False):
            subprocess.run(["fsfreeze", "-u", self.config_folder()], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            self.frozen = False

    def run_frozen_config(self):
        """set_preferences while the configuration's volume is frozen: the write waits for the
        disk, the main thread's tick and the stop do not."""
        plist = os.path.join(self.config_folder(), "hxcld.plist")
        found = {}
        run(["fsfreeze", "-f", self.config_folder()])
        self.frozen = True
        self.say("== configuration volume frozen; set_preferences")
        log_at_freeze = self.log_size()
        tickles_before = self.codes().count("HXtk")
        ident = self.bus_command({"cmd": "send", "subject": f"client.{USER_ID}.set_preferences",
                                  "payload": json.dumps({"locationRefreshInterval": 4242}), "timeout": 120000})
        self.wait("the device received set_preferences",
                  lambda: "received message of type set_preferences" in self.log_text()[log_at_freeze:])
        # The main thread ticks on: the catalog's passes reach the server.
        self.wait("two tickles at the server while the write waits for the disk",
                  lambda: self.codes().count("HXtk") >= tickles_before + 2)
        found["tickles_while_frozen"] = self.codes().count("HXtk") - tickles_before
        # The command's own wait is bounded too: the answer comes with the value in force.
        self.wait("the answer to set_preferences while the disk is frozen",
                  lambda: any(e.get("id") == ident for e in self.bus_events()))
        answer = next(e for e in self.bus_events() if e.get("id") == ident)
        try:
            found["answered_value"] = json.loads(answer.get("plain", "{}")).get("locationRefreshInterval")
        except ValueError:
            found["answered_value"] = None
        found["written_while_frozen"] = self.config_value(plist, "locationRefreshInterval") == 4242
        self.say("== SIGTERM to the daemon while the write waits")
        log_at_signal = self.log_size()
        sent = time.time()
        self.daemon.send_signal(signal.SIGTERM)
        self.wait("the daemon's log says it got SIGTERM",
                  lambda: "Received signal (15)" in self.log_text()[log_at_signal:])
        found["sigterm_logged_s"] = time.time() - sent
        # The stop runs to its end, where the process waits a little for the write still under way.
        self.wait("the daemon's end waiting for the configuration's write",
                  lambda: "is still being written as the daemon ends" in self.log_text()[log_at_signal:])
        found["stop_ended_s"] = time.time() - sent
        found["threads_left_running"] = self.log_text()[log_at_signal:].count("did not stop within")
        self.thaw_config_volume()
        thawed = time.time()
        try:
            found["code"] = self.daemon.wait(10)
        except subprocess.TimeoutExpired:
            found["code"] = None
        found["ended_after_thaw_s"] = time.time() - thawed
        found["written"] = self.config_value(plist, "locationRefreshInterval") == 4242
        with open(os.path.join(self.work, "frozen.json"), "w") as f:
            json.dump(found, f)
        self.say("== " + ", ".join(f"{k} {v}" for k, v in found.items()))
        if found["code"] is None:
            raise Failure("the daemon did not end within 10 s once the volume was thawed")
        self.daemon = None
        if found["code"] != 0:
            raise Failure(f"the daemon ended with {found['code']} after SIGTERM")

    @staticmethod
    def config_value(plist, key):
        import plistlib
        try:
            with open(plist, "rb") as f:
                return plistlib.load(f).get(key)
        except (OSError, ValueError, plistlib.InvalidFileException):
            return None

    def silence_inventory(self):
        """The inventory service holds every answer from now on."""
        with open(os.path.join(self.inventory_state, "table.json.new"), "w") as out:
            json.dump([{"held": True, "status": 200, "body": "{}"}], out)
        os.replace(os.path.join(self.inventory_state, "table.json.new"),
                   os.path.join(self.inventory_state, "table.json"))
        self.say("== the inventory service answers nothing more")

    def inventory_updates(self):
        return [e for e in read_jsonl(os.path.join(self.inventory_state, "requests.jsonl"))
                if e.get("method") == "PATCH"]

    def sigterm_daemon(self, when):
        """SIGTERM; the daemon must end by itself, with 0, within the bound."""
        self.say(f"== SIGTERM to the daemon {when}")
        log_at_signal = self.log_size()
        sent = time.time()
        if self.args.stop_as_systemd:
            self.signal_descendants(signal.SIGTERM)
            time.sleep(0.05)
        self.daemon.send_signal(signal.SIGTERM)
        bound = self.args.sigterm_bound
        try:
            code = self.daemon.wait(bound)
        except subprocess.TimeoutExpired:
            self.daemon.kill()
            self.daemon.wait()
            raise Failure(f"the daemon did not end within {bound} s of SIGTERM {when}")
        took = time.time() - sent
        installer = os.path.join(self.root, "usr/local/etc/HalvexInstallers", DEB_PACKAGE + ".deb",
                                 f"{DEB_PACKAGE}_{DEB_VERSION}_all.deb")
        with open(os.path.join(self.work, "sigterm.json"), "a") as f:
            f.write(json.dumps({"when": when, "seconds": took, "code": code, "log_at_signal": log_at_signal,
                                "installer_present": os.path.isfile(installer)}) + "\n")
        self.say(f"   ended with {code} after {took:.1f} s")
        if code != 0:
            raise Failure(f"the daemon ended with {code} after SIGTERM {when}")

    def log_size(self):
        try:
            return os.path.getsize(self.log)
        except OSError:
            return 0

    def descendants(self):
        """Every process below the daemon, by /proc (scripts run in process groups of their own)."""
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    text = f.read()
            except OSError:
                continue
            parent = int(text[text.rindex(")") + 2:].split()[1])
            children.setdefault(parent, []).append(int(entry))
        found, todo = [], [self.daemon.pid]
        while todo:
            for child in children.get(todo.pop(), []):
                found.append(child)
                todo.append(child)
        return found

    def signal_descendants(self, sig):
        pids = self.descendants()
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        return pids

    def wait_log_occurrence(self, text, occurrence):
        """Until the log holds text for the occurrence-th time; polled often, so that a signal
        sent on it falls inside the step the line starts."""
        what = f"a log line with: {text}" + (f" (occurrence {occurrence})" if occurrence > 1 else "")
        end = time.time() + self.args.step_timeout
        while time.time() < end:
            if self.daemon.poll() is not None:
                raise Failure(f"the daemon exited with {self.daemon.returncode} while waiting for: {what}")
            if self.log_count(text) >= occurrence:
                self.say(f"   done: {what}")
                return
            time.sleep(0.02)
        raise Failure(f"timed out after {self.args.step_timeout} s waiting for: {what}")

    def sigkill_tree_and_restart(self, when):
        """SIGKILL to the daemon and to everything it started, as systemd ends a unit whose main
        process died; then a new start."""
        self.say(f"== SIGKILL to the daemon and its children {when}, then starting it again")
        # Inside the step the line starts: once the daemon has started its child (bounded).
        end = time.time() + 5
        while not self.descendants() and time.time() < end:
            time.sleep(0.01)
        log_at_signal = self.log_size()
        # Frozen first, so that it starts nothing between the count of its children and the kill.
        self.daemon.send_signal(signal.SIGSTOP)
        pids = self.descendants()
        self.daemon.kill()
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.daemon.wait()
        with open(os.path.join(self.work, "kills.json"), "a") as f:
            f.write(json.dumps({"when": when, "children": len(pids), "log_at_signal": log_at_signal}) + "\n")
        self.start_daemon()

    def start_daemon(self):
        self.starts += 1
        self.daemon = self.start([self.args.daemon, self.root], "daemon.out")
        self.say(f"== hxcld started (pid {self.daemon.pid}) in {self.root}")
        if self.args.portal:
            self.start_portal()
        if self.args.built_portal and self.starts == 1:
            self.start_built_portal()

    def start_built_portal(self):
        home = os.path.join(self.work, "portal-home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"), DBUS_SESSION_BUS_ADDRESS="")
        log = open(os.path.join(self.work, "screen.log"), "a")
        process = subprocess.Popen([self.args.built_portal, "--screen", self.root], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=env, text=True, start_new_session=True)
        self.processes.append(process)

        def copy():
            for line in process.stdout:
                log.write("%.3f %s" % (time.time(), line))
                log.flush()
        threading.Thread(target=copy, daemon=True).start()
        self.say("== the built portal started")

    def start_portal(self):
        # The portal tries to connect for 10 s; the daemon's listener comes up early in its start.
        if not wait_port(self.kiosk_port, 30):
            raise Failure("the daemon's portal port did not open")
        log = open(os.path.join(self.work, "portal.jsonl"), "ab")
        self.portal = subprocess.Popen([PYTHON, os.path.join(HERE, "fake-kiosk-portal.py"), str(self.kiosk_port)],
                                       stdin=subprocess.PIPE, stdout=log, stderr=subprocess.DEVNULL,
                                       start_new_session=True)
        self.processes.append(self.portal)
        self.say(f"== portal connected to :{self.kiosk_port}")

    def portal_states(self):
        return [e.get("message", {}).get("controllerState", {}) for e in read_jsonl(os.path.join(self.work, "portal.jsonl"))
                if e.get("event") == "received" and e.get("msgType") == "controllerState"]

    def run_outage(self):
        seen = len(self.portal_states())
        self.say("== stopping the management server")
        subprocess.run([os.path.join(HERE, "fake-management-server"), "stop", self.state],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait("the portal shown disconnected",
                  lambda: any(not s.get("connected", False) for s in self.portal_states()[seen:]))
        seen = len(self.portal_states())
        self.say("== starting the management server again on its port")
        self.start([PYTHON, os.path.join(HERE, "fake_management_server.py"), self.state, str(self.server_port),
                    f"{self.pki}/server.crt", f"{self.pki}/server.key", "--client-ca", f"{self.pki}/clients.crt"],
                   "server-again.log")
        if not wait_port(self.server_port, 10):
            raise Failure("the management server did not start again (see server-again.log)")
        self.wait("the portal shown connected again",
                  lambda: any(s.get("connected", False) for s in self.portal_states()[seen:]))

    def log_text(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def damage_files(self):
        target = os.path.join(self.root, TARGET)
        os.remove(os.path.join(target, "readme.txt"))
        with open(os.path.join(target, "postflight.sh"), "a") as out:
            out.write("# changed on disk\n")

    def files_restored(self):
        target = os.path.join(self.root, TARGET)
        try:
            with open(os.path.join(target, "readme.txt")) as f:
                readme = f.read()
        except OSError:
            return False
        return readme == self.readme and os.path.getsize(os.path.join(target, "postflight.sh")) == self.script_size

    def stop_daemon(self):
        self.daemon.terminate()
        try:
            self.daemon.wait(30)
        except subprocess.TimeoutExpired:
            self.daemon.kill()
            self.daemon.wait()
        self.daemon = None

    def run_repair(self):
        target = os.path.join(self.root, TARGET)
        with open(os.path.join(target, "readme.txt")) as f:
            self.readme = f.read()
        self.script_size = os.path.getsize(os.path.join(target, "postflight.sh"))
        self.say("== stopping the daemon, damaging two deployed files, running -verify")
        self.stop_daemon()
        self.damage_files()
        with open(os.path.join(self.work, "verify.out"), "wb") as out:
            verify = subprocess.Popen([self.args.daemon, self.root, "-verify"], stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT, start_new_session=True)
            self.processes.append(verify)
            end = time.time() + self.args.step_timeout
            while time.time() < end and not self.files_restored():
                time.sleep(0.2)
            restored = self.files_restored()
            try:
                code = verify.wait(max(1.0, end - time.time()))
            except subprocess.TimeoutExpired:
                os.killpg(verify.pid, signal.SIGKILL)
                verify.wait()
                code = "killed"
        with open(os.path.join(self.work, "verify-exit.json"), "w") as f:
            json.dump({"restored": restored, "code": code}, f)
        if not restored:
            raise Failure("-verify did not restore the damaged files (see verify.out)")
        self.say(f"   done: -verify restored the files (exit {code})")
        self.damage_files()
        checks_before = self.log_text().count("Done checking all files of")
        full_before = self.codes().count("fsV2")
        self.start_daemon()
        self.wait("the restarted daemon's full file check restored the files", self.files_restored)
        self.wait("the full status after the check", lambda: self.codes().count("fsV2") > full_before
                  and self.log_text().count("Done checking all files of") > checks_before)

    def run_damaged_key(self):
        key = os.path.join(self.root, "private/var/Halvex/client.key")
        with open(key, "rb") as f:
            good = f.read()
        self.say(f"== stopping the daemon, the private key {self.args.damage_key}")
        self.stop_daemon()
        damaged = b"-----BEGIN EC PRIVATE KEY-----\nnot a key at all\n" if self.args.damage_key == "garbled" \
            else good[:len(good) // 2]
        with open(key, "wb") as out:
            out.write(damaged)
        with open(os.path.join(self.work, "damaged-key.pem"), "wb") as out:
            out.write(damaged)
        if self.args.unusable_in_the_way:
            self.block_unusable_name(key + ".unusable")
        enrolments = len(self.enrolments())
        logons = self.codes().count("F2BL")
        self.start_daemon()
        self.wait("a new enrolment", lambda: len(self.enrolments()) > enrolments)
        self.wait("a logon after it", lambda: self.codes().count("F2BL") > logons)

    def block_unusable_name(self, path):
        if self.args.unusable_in_the_way == "folder":
            os.makedirs(path)
            with open(os.path.join(path, "keep"), "w") as out:
                out.write("a folder where the key is set aside\n")
        else:
            with open(path, "w") as out:
                out.write("an immutable file where the key is set aside\n")
            run(["chattr", "+i", path])
            self.immutable = path
        self.say(f"== {self.args.unusable_in_the_way} in the way at {os.path.relpath(path, self.root)}")

    def enrolments(self):
        return [e for e in read_jsonl(os.path.join(self.work, "auth", "requests.log"))
                if e.get("path") == "/auth/client/enrollment_request" and e.get("status") == 200]

    def run_unplaceable(self):
        self.step("logon", "logon", lambda: "F2BL" in self.codes() or "HXIL" in self.codes())
        self.wait("the failed activation reported", lambda: any(
            s.get("fs_revision_id") == REVISION_ID and s.get("status") == 13 for s in statuses(self.state)))
        self.wait("the work list ended", lambda: "Installation(s) Completed." in self.log_text())
        # The first full file check plans the revision again; it fails the same way.
        def idle_after_the_end():
            text = self.log_text()
            return text[text.rindex("Installation(s) Completed."):].count("processWorkList()") >= 3
        self.wait("three passes of the work list after its last end", idle_after_the_end)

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
        # The bound is on a lack of progress, not on the whole step: a large file at a slow
        # rate takes as long as it takes while its bytes keep coming.
        end = time.time() + self.args.step_timeout
        last = None
        while time.time() < end:
            if self.daemon is not None and self.daemon.poll() is not None:
                raise Failure(f"the daemon exited with {self.daemon.returncode} while waiting for: {what}")
            if done():
                self.say(f"   done: {what}")
                return
            if progress:
                # A progress line names the step under way, which a progress function may give
                # with its figures as (label, text); `what` names the step once it is done.
                now = progress()
                if now != last:
                    label, text = now if isinstance(now, tuple) else (f"waiting for: {what}", now)
                    self.progress(f"   {label}: {text}")
                    last = now
                    end = time.time() + self.args.step_timeout
            time.sleep(0.2)
        if progress:
            raise Failure(f"no progress for {self.args.step_timeout} s waiting for: {what}")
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
        # An installer fileset ends installed rather than active.
        done = (ACTIVE, INSTALLED) if self.args.debian_package else (ACTIVE,)
        return any(s.get("fs_revision_id") == REVISION_ID and s.get("status") in done for s in statuses(self.state))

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

    def script_failure_reported(self):
        return any(script.get("file_id") == 1003 and script.get("exit_code") == SCRIPT_NOT_STARTED
                   for status in statuses(self.state) for script in status.get("scripts", []))

    def run_script_refused(self):
        self.wait("logon", lambda: "F2BL" in self.codes() or "HXIL" in self.codes())
        if self.args.script_through_link:
            self.lead_door_through(self.args.script_through_link)
        self.wait("the postflight script refused", lambda: self.log_has("Refusing to run the script"))
        self.wait("the script's failure reported", self.script_failure_reported)
        # The stop at the end comes once the pass is over (its full status sent, the work list
        # back to waiting for the postponed activation), not amid the requests that follow the report.
        self.wait("the pass ended with the full status", self.full_status_after_script)
        self.wait("the work list's next pass after the refusal", lambda: "entering processWorkList" in
                  self.log_text().split("Refusing to run the script", 1)[-1])
        target = os.path.join(self.root, TARGET)
        st = os.lstat(os.path.join(target, "postflight.sh"))
        found = {"owner": st.st_uid, "mode": st.st_mode & 0o7777,
                 "ran": os.path.exists(os.path.join(target, "postflight-ran.txt")),
                 "script_results": [script.get("exit_code") for status in statuses(self.state)
                                    for script in status.get("scripts", []) if script.get("file_id") == 1003]}
        with open(os.path.join(self.work, "script.json"), "w") as out:
            json.dump(found, out, indent=1)
        self.say(f"== postflight.sh: owner {found['owner']}, mode {oct(found['mode'])}, ran: {found['ran']}")

    def restart_daemon(self, when):
        self.say(f"== killing the daemon (SIGKILL) {when}, then starting it again")
        self.daemon.kill()
        self.daemon.wait()
        self.start_daemon()

    def files_progress(self):
        on_disk = self.payload_bytes()
        running = "downloading the files" if on_disk < self.payload_size else \
            "activating the files, running the postflight script"
        return running, f"{on_disk} of {self.payload_size} payload bytes on disk"

    def step(self, key, what, done, progress=None):
        self.wait(what, done, progress)
        if self.args.kill_daemon_after == key:
            self.restart_daemon(f"after: {what}")

    def run_steps(self, after_container=False):
        if not after_container:
            self.run_first_steps()
            if self.daemon is None:
                return
        if self.args.sigterm_restart_in_files:
            self.stop_as_the_files_download_begins()
        term_at_log = self.args.sigterm_restart_at_log
        if term_at_log and self.args.stop_at_occurrence:
            self.wait_log_occurrence(term_at_log, self.args.stop_at_occurrence)
            self.sigterm_daemon(f"at: {term_at_log}")
            self.start_daemon()
        elif term_at_log:
            self.wait(f"a log line with: {term_at_log}", lambda: self.log_has(term_at_log))
            self.sigterm_daemon(f"at: {term_at_log}")
            self.start_daemon()
        kill_at_log = self.args.sigkill_restart_at_log
        if kill_at_log:
            self.wait_log_occurrence(kill_at_log, max(1, self.args.stop_at_occurrence))
            self.sigkill_tree_and_restart(f"at: {kill_at_log}")
        self.run_last_steps()

    def note_fallback(self):
        """When the daemon first tried the dead relay for a download, by its log, and when the
        server received the first download request after that."""
        mark = f"|main|TRACE|CLIENT|Attempting to connect to server (direct TLS) - {self.relay_address}"
        first_try = None
        for line in self.log_text().splitlines():
            if mark in line:
                whole, _, fraction = line.split("|")[0].strip().partition(".")
                first_try = time.mktime(time.strptime(whole, "%Y-%m-%d %H:%M:%S")) + float("0." + (fraction or "0"))
                break
        served = [r.get("time") for r in requests(self.state)
                  if r.get("code") == "dlFI" and first_try and r.get("time", 0) >= first_try]
        found = {"relay_first_try": first_try, "server_first_download": served[0] if served else None}
        if first_try and served:
            found["seconds"] = served[0] - first_try
        with open(os.path.join(self.work, "fallback.json"), "w") as out:
            json.dump(found, out)
        self.say(f"== fall-back from the dead relay: {found.get('seconds')} s")

    def run_first_steps(self):
        self.step("logon", "logon", lambda: "F2BL" in self.codes() or "HXIL" in self.codes())
        if self.args.sigterm_at_log:
            text = self.args.sigterm_at_log.replace("{relay}", getattr(self, "relay_address", ""))
            self.wait(f"a log line with: {text}", lambda: self.log_has(text))
            self.sigterm_daemon(f"at: {text}")
            self.daemon = None
            return
        self.step("tickle", "tickle", lambda: "HXtk" in self.codes())
        self.step("manifest", "user manifest", lambda: bool(self.downloads_of("M")))
        if self.args.sigterm_restart_in_container:
            self.wait("the container's request held by the server", lambda: bool(self.downloads_of("F")))
            self.sigterm_daemon("during the container's download")
            self.container_mode(None)
            self.start_daemon()
        container = os.path.join(self.root, "private/var/Halvex/Fileset%dv1" % REVISION_ID)
        self.step("container", "fileset container", lambda: os.path.isfile(container))
        if self.args.relay_blackhole:
            self.note_fallback()

    def run_last_steps(self):
        relay_kill_at = self.args.kill_relay_at_bytes
        if relay_kill_at:
            self.wait(f"{relay_kill_at} bytes on disk", lambda: self.payload_bytes() >= relay_kill_at,
                      lambda: f"{self.payload_bytes()} bytes")
            self.say("== stopping the relay mid-download")
            self.stop_relay()
        if self.args.hang_relay_at_bytes:
            self.hang_relay()
        term_at = self.args.sigterm_daemon_at_bytes
        if term_at:
            self.wait(f"{term_at} bytes on disk", lambda: self.payload_bytes() >= term_at,
                      lambda: f"{self.payload_bytes()} bytes")
            self.sigterm_daemon("mid-download")
            self.start_daemon()
        kill_at = self.args.kill_daemon_at_bytes
        if kill_at:
            self.wait(f"{kill_at} bytes on disk", lambda: self.payload_bytes() >= kill_at,
                      lambda: f"{self.payload_bytes()} bytes")
            self.restart_daemon("mid-download")
        self.step("activated", "files downloaded and activated, postflight script run", self.files_in_place,
                  self.files_progress)
        if self.args.debian_package:
            self.wait(f"{DEB_PACKAGE} installed by dpkg", self.deb_installed)
        self.step("reported", "active status reported to the server", self.active_reported)
        self.wait("postflight script's result reported", self.script_reported)
        if self.args.full_folder:
            return  # its full status went with the full check before there was room
        self.step("pass", "the pass ended with the full status", self.full_status_after_script)
        if self.args.bus:
            self.run_bus_command()
        if self.starts > 1 and not self.args.bus_replay and not self.args.bus_cut_sync_fault:
            # The restarted daemon has picked up its saved state once it has logged on again and
            # sent its full status. (The restarts of the bus replay and of the cut's failed sync
            # meet the actor, which answers the device's own requests over the bus with echoes:
            # their logon is not awaited.)
            self.wait("the restarted daemon logged on and reported its full status", self.settled_after_restart)
        if self.args.debian_package:
            self.check_debian_package()
        if self.args.inventory:
            self.wait("the inventory service refused the first update", lambda: len(self.inventory_updates()) >= 1)
            # The service has answered; the daemon takes the data back only once it has read that
            # answer, and a stop before then finds the update still in flight.
            self.wait("the daemon read the refusal and kept the data",
                      lambda: "Retrying on next scan or after a configuration change" in self.log_text())

    def open_portal(self, user):
        """A portal (the fake portal peer) running as user, with the first state it received."""
        cmd = [PYTHON, os.path.join(HERE, "fake-kiosk-portal.py"), str(self.kiosk_port)]
        if user != "root":
            cmd = ["setpriv", f"--reuid={user}", "--regid=nogroup", "--clear-groups"] + cmd
        process = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   text=True, start_new_session=True)
        self.processes.append(process)
        end = time.time() + 30
        lines = PipeLines(process.stdout)
        while True:
            line = lines.next(end)
            if line is None:
                break
            try:
                event = json.loads(line)
            except ValueError:
                continue
            if event.get("event") == "received" and event.get("msgType") == "controllerState":
                return process, event.get("text")
        raise Failure(f"the portal running as {user} received no state")

    @staticmethod
    def close_portal(process):
        process.stdin.write(json.dumps({"cmd": "quit"}) + "\n")
        process.stdin.flush()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)

    def log_count(self, text):
        try:
            with open(self.log, errors="replace") as f:
                return f.read().count(text)
        except OSError:
            return 0

    def attack(self, user):
        """As user, what a local account could try on the deployed root: put a link in the
        script log's place (to a file only root may read) and give the revision's files the
        setuid mode in the stored container, which the daemon applies when it next activates or
        verifies them. attack.json notes each outcome."""
        victim = os.path.join(self.root, "private/var/root-only.txt")
        with open(victim, "w") as out:
            out.write("root's alone\n")
        os.chmod(victim, 0o600)
        log = os.path.join(self.root, "private/var/log/hxcld/%d/postflight.sh.log" % REVISION_ID)
        container = os.path.join(self.root, "private/var/Halvex/Fileset%dv1" % REVISION_ID)
        script = (
            "import json, os, sys\n"
            "log, container, victim = sys.argv[1:4]\n"
            "done = {}\n"
            "try:\n"
            "    os.remove(log)\n"
            "    os.symlink(victim, log)\n"
            "    done['log_link'] = 'planted'\n"
            "except OSError as e:\n"
            "    done['log_link'] = 'refused: ' + e.strerror\n"
            "try:\n"
            "    with open(container, 'r+b') as f:\n"
            "        data = f.read()\n"
            "        f.seek(0)\n"
            "        f.write(data.replace(bytes.fromhex('000081a4'), bytes.fromhex('00008dff')))\n"
            "    done['container'] = 'rewritten'\n"
            "except OSError as e:\n"
            "    done['container'] = 'refused: ' + e.strerror\n"
            "print(json.dumps(done))\n")
        out = run(["setpriv", f"--reuid={user}", "--regid=nogroup", "--clear-groups", PYTHON, "-c", script, log,
                   container, victim]).stdout.decode()
        found = json.loads(out)
        with open(os.path.join(self.work, "attack.json"), "w") as out:
            json.dump(found, out, indent=1)
        self.say(f"== as {user}: " + ", ".join(f"{k} {v!r}" for k, v in found.items()))

    def portal(self, user):
        """A portal running as user: whether its first state carries a web-service secret and,
        for another account than root, whether its install request was refused."""
        process, state = self.open_portal(user)
        found = {"user": user, "state": state, "secret_seen": "secret-of-the-demo" in state}
        if user != "root":
            # Root's portal is the control for the state; another account's install request must
            # come back refused in the daemon's log.
            before = self.install_refusals()
            request = {"msgType": "installReq",
                       "installReq": {"filesets": [{"filesetRevisionId": REVISION_ID, "status": "INSTALLED"}]}}
            process.stdin.write(json.dumps({"cmd": "send", "message": request}) + "\n")
            process.stdin.flush()
            end = time.time() + 20
            while time.time() < end and self.install_refusals() == before:
                time.sleep(0.2)
            found["install_refused"] = self.install_refusals() > before
        self.close_portal(process)
        return found

    def link_root_through(self, user):
        """The system root as the daemon is told it: through root's link, then USER's link."""
        import pwd
        uid = pwd.getpwnam(user).pw_uid
        home = os.path.join(self.work, f"{user}-home")
        os.makedirs(home)
        os.chown(home, uid, -1)
        os.symlink(self.work, os.path.join(home, "hop"))
        os.lchown(os.path.join(home, "hop"), uid, -1)
        # Root's own way at first: the daemon reads its trust store at the start, and trusts no
        # CA whose path another account could change.
        os.symlink(self.work, os.path.join(self.work, "door"))
        self.root = os.path.join(self.work, "door", "root")
        self.say(f"== the daemon's root is {self.root}")

    def lead_door_through(self, user):
        """After the logon: WORK/door now leads through USER's link (swapped in one rename)."""
        door = os.path.join(self.work, "door")
        os.symlink(os.path.join(self.work, f"{user}-home", "hop"), door + ".new")
        os.rename(door + ".new", door)
        self.say(f"== {door} now leads through {user}'s link")

    def install_refusals(self):
        return self.log_count("ignoring the install request")

    def check_portals(self):
        found = [self.portal(user) for user in ["root"] + self.args.portal_as]
        with open(os.path.join(self.work, "portals.json"), "w") as out:
            json.dump(found, out, indent=1)
        self.say("== portals: " + ", ".join(f"{p['user']}: secret {'seen' if p['secret_seen'] else 'not seen'}"
                                             for p in found))

    def check_modes(self):
        found = writable_by_others(self.root)
        if self.args.script_as:
            # The script the server described so, which the daemon refused to run.
            found = [f for f in found if not f.endswith(" " + os.path.join(TARGET, "postflight.sh"))]
        if found:
            raise Failure("writable by every account: " + ", ".join(found))

    def check_fatal(self):
        try:
            with open(self.log, errors="replace") as f:
                fatal = [l for l in f if "|FATAL|" in l and not any(text in l for text in self.args.allow_fatal)]
        except OSError:
            return
        if fatal:
            raise Failure(f"{len(fatal)} FATAL lines in the daemon's log:\n" + "".join(fatal[:8]))

    def report(self):
        if self.daemon is None:
            return
        self.say("== statuses the server received: " +
                 ", ".join(f"{s.get('fs_revision_id')}:{status_text(s.get('status'))}" for s in statuses(self.state)))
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
        """Stops everything; False when the daemon had to be killed or ended with an error."""
        clean = True
        if getattr(self, "immutable", None):
            subprocess.run(["chattr", "-i", self.immutable], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.thaw_config_volume()
        self.release_hung_relay()
        self.stop_relay()
        if self.daemon is not None and self.daemon.poll() is None and self.args.inventory_silent_at_stop:
            self.silence_inventory()
        if self.daemon is not None and self.daemon.poll() is None:
            # A daemon that does not end within 10 s of SIGTERM is killed, noted in
            # daemon-exit.json, and fails the run.
            self.daemon.terminate()
            try:
                ended = {"ended": "by itself", "code": self.daemon.wait(10)}
                if ended["code"] != 0:
                    clean = False
                    print(f"== FAILED: the daemon ended with {ended['code']} after SIGTERM", file=sys.stderr)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait()
                ended = {"ended": "killed"}
                clean = False
                print("== FAILED: the daemon did not end within 10 s of SIGTERM: killed", file=sys.stderr)
            with open(os.path.join(self.work, "daemon-exit.json"), "w") as f:
                json.dump(ended, f)
        if getattr(self, "blackhole", None):
            subprocess.run([self.blackhole[0], "stop", self.blackhole[1]], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if self.args.full_folder:
            subprocess.run(["umount", "-l", self.full_folder_path()], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if self.args.bus_guard_volume:
            subprocess.run(["umount", "-l", self.seen_folder()], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.args.frozen_config:
            subprocess.run(["umount", "-l", self.config_folder()], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        if self.args.bus and getattr(self, "bus_state", None):
            subprocess.run([os.path.join(HERE, "nats"), "stop", self.bus_state],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # After the daemon: what it sends as it ends still finds the inventory service.
        if getattr(self, "inventory_state", None):
            subprocess.run([os.path.join(HERE, "recording-https-server"), "stop", self.inventory_state],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([os.path.join(HERE, "fake-management-server"), "stop", self.state],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if getattr(self, "fake_relay_state", None):
            subprocess.run([os.path.join(HERE, "fake-management-server"), "stop", self.fake_relay_state],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for process in self.processes:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
        return clean

    def relay_pid(self):
        with open(os.path.join(self.relay_state, "pids")) as f:
            return int(f.read().split()[-1])

    def hang_relay(self):
        """SIGSTOP to the relay (its own process group) mid-download; hang.json says when, and
        when the server received the first download request after it."""
        at = self.args.hang_relay_at_bytes
        self.wait(f"{at} bytes on disk", lambda: self.payload_bytes() >= at, lambda: f"{self.payload_bytes()} bytes")
        self.hung_relay = self.relay_pid()
        hung = time.time()
        os.killpg(self.hung_relay, signal.SIGSTOP)
        self.say("== the relay hangs mid-download (SIGSTOP): its sockets open, nothing answered")
        served = lambda: [r.get("time") for r in requests(self.state)
                          if r.get("code") == "dLAF" and r.get("time", 0) >= hung]
        self.wait("a download request at the server after the hang", lambda: bool(served()),
                  lambda: f"{self.payload_bytes()} bytes")
        found = {"hung": hung, "server_first_download": served()[0], "seconds": served()[0] - hung,
                 "bytes_at_hang": at}
        with open(os.path.join(self.work, "hang.json"), "w") as out:
            json.dump(found, out)
        self.say(f"== the server took over {found['seconds']:.1f} s after the hang")

    def release_hung_relay(self):
        pid = getattr(self, "hung_relay", None)
        if pid:
            try:
                os.killpg(pid, signal.SIGCONT)
            except OSError:
                pass
            self.hung_relay = None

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
    parser.add_argument("--hang-relay-at-bytes", type=int, default=0,
                        help="with --relay: SIGSTOP the relay once that many payload bytes are on disk (hang.json)")
    parser.add_argument("--io-timeout-ms", type=int, default=0,
                        help="the daemon's I/O time-out on its server and relay connections")
    parser.add_argument("--max-kbps", type=int, default=0)
    # The relay behind a proxy that fails at a given byte (fault.json).
    parser.add_argument("--relay-fault", choices=["hang", "slow", "close"])
    parser.add_argument("--relay-fault-at-byte", type=int, default=0)
    parser.add_argument("--relay-fault-after-connections", type=int, default=0)
    parser.add_argument("--relay-fault-rate", type=int, default=1024)
    parser.add_argument("--fake-relay-cut", type=int, default=None,
                        help="a fake management server as the relay, cutting its first \"dLAF\" answer that many "
                             "bytes in and closing (fault.json)")
    parser.add_argument("--server-cut", type=int, default=None,
                        help="the server cuts its first \"dLAF\" answer that many bytes in and closes")
    parser.add_argument("--sigterm-daemon-at-bytes", type=int, default=0)
    parser.add_argument("--sigterm-bound", type=float, default=5)
    parser.add_argument("--inventory", action="store_true")
    parser.add_argument("--relay-blackhole", choices=["tls", "drop"])
    parser.add_argument("--sigterm-at-log")
    parser.add_argument("--sigterm-restart-at-log")
    parser.add_argument("--sigterm-restart-in-container", action="store_true",
                        help="the server holds the revision's container answer; SIGTERM once it has the "
                             "daemon's request, then the server answers again and the daemon starts again")
    parser.add_argument("--sigterm-restart-in-files", action="store_true",
                        help="the server holds the first request of the files' download; SIGTERM once it has "
                             "it, then the server answers again and the daemon starts again (files-stop.json)")
    parser.add_argument("--script-seconds", type=int, default=0)
    parser.add_argument("--deb-seconds", type=int, default=0)
    parser.add_argument("--requirement-script", action="store_true")
    parser.add_argument("--preflight-script", action="store_true")
    parser.add_argument("--embedded-script-seconds", type=int, default=0)
    parser.add_argument("--stop-at-occurrence", type=int, default=0)
    parser.add_argument("--stop-as-systemd", action="store_true")
    parser.add_argument("--sigkill-restart-at-log")
    parser.add_argument("--damage-key", choices=["garbled", "truncated"])
    parser.add_argument("--unusable-in-the-way", choices=["folder", "immutable"])
    parser.add_argument("--full-folder", choices=["target", "data"])
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--debian-package", action="store_true")
    parser.add_argument("--attack-as", help="after the deployment, try as this account (root only) to steer "
                                             "the daemon through its files, then verify (attack.json)")
    parser.add_argument("--portal-as", action="append", default=[],
                        help="after the deployment, a portal running as this account (and one as root) "
                             "reports its first state and sends an install request (portals.json)")
    parser.add_argument("--script-as", help="the server describes the postflight script as owned by this account "
                                             "and writable by all: it must not run (script.json)")
    parser.add_argument("--script-through-link", help="the daemon's root is named through a link of this account "
                                                       "(root only): the script must not run (script.json)")
    parser.add_argument("--portal", action="store_true")
    parser.add_argument("--portal-offer", action="store_true")
    parser.add_argument("--built-portal")
    parser.add_argument("--repair", action="store_true")
    parser.add_argument("--unplaceable", action="store_true")
    parser.add_argument("--server-outage", action="store_true")
    parser.add_argument("--bus", action="store_true")
    parser.add_argument("--bus-replay", action="store_true",
                        help="with --bus: after the answer, restart the daemon and replay the answered command")
    parser.add_argument("--bus-checks", action="store_true",
                        help="with --bus: longer subjects, a long Reply-IV, a flood and a zeroed record (bus-checks.json)")
    parser.add_argument("--bus-flood", type=int, default=3000,
                        help="with --bus-checks or --bus-guard-volume: the flood's commands")
    parser.add_argument("--bus-replay-earlier-form", type=int, metavar="TORN",
                        help="with --bus-replay: the record rewritten in the previous release's form before the "
                             "restart, its last record cut short by TORN bytes")
    parser.add_argument("--bus-guard-volume", action="store_true",
                        help="with --bus: the record of obeyed commands on a 1,100 KiB tmpfs (guard-checks.json)")
    parser.add_argument("--bus-sync-fault", action="store_true",
                        help="with --bus: the daemon's syncs of its record fail for a while (strace)")
    parser.add_argument("--bus-cut-sync-fault", action="store_true",
                        help="with --bus: the sync after a compaction's cut fails once (strace)")
    parser.add_argument("--bus-cut-seconds", type=float, default=10,
                        help="with --bus-cut-sync-fault: how long commands are sent until one is answered")
    parser.add_argument("--bus-guard-unopenable", action="store_true",
                        help="with --bus: the record cannot be opened at a restart (chattr +i)")
    parser.add_argument("--frozen-config", action="store_true",
                        help="with --bus: set_preferences while the configuration's volume is frozen (frozen.json)")
    parser.add_argument("--inventory-silent-at-stop", action="store_true",
                        help="with --inventory: the service holds the update sent at the stop")
    parser.add_argument("--small-files", type=int, default=0,
                        help="that many small files more in the fileset (its activation then lasts)")
    parser.add_argument("--tickle-interval", type=int, default=0)
    parser.add_argument("--allow-fatal", action="append", default=[],
                        help="FATAL lines of the daemon's log holding this text do not fail the run")
    parser.add_argument("--own-network", action="store_true",
                        help="running in a network namespace of its own: take no machine-wide lock")
    args = parser.parse_args()
    deployment = Deployment(args)
    code = 0
    try:
        deployment.prepare()
        if args.script_through_link:
            deployment.link_root_through(args.script_through_link)
        deployment.start_peers()
        deployment.start_daemon()
        if args.unplaceable:
            deployment.run_unplaceable()
        elif args.full_folder:
            deployment.run_full_folder()
        elif args.script_as:
            deployment.run_script_refused()
        elif args.script_through_link:
            deployment.run_script_refused()
        else:
            deployment.run_steps()
            if args.relay_fault:
                deployment.note_relay_fault()
            if args.fake_relay_cut is not None:
                deployment.note_relay_cut()
            if args.server_outage:
                deployment.run_outage()
            if args.repair:
                deployment.run_repair()
            if args.damage_key:
                deployment.run_damaged_key()
        if args.portal_as:
            deployment.check_portals()
        if args.attack_as:
            deployment.attack(args.attack_as)
        deployment.check_modes()
        deployment.report()
    except (Failure, subprocess.CalledProcessError, OSError) as error:
        deployment.end_progress()
        print(f"== FAILED: {error}", file=sys.stderr)
        print("== the daemon's last log lines:", file=sys.stderr)
        print(deployment.last_log_lines(), file=sys.stderr, end="")
        code = 1
    finally:
        if not deployment.stop():
            code = 1
        deployment.say("== everything started is stopped")
    if code == 0:
        # After the stop: what the daemon does as it ends counts too.
        try:
            deployment.check_fatal()
        except Failure as error:
            print(f"== FAILED: {error}", file=sys.stderr)
            code = 1
    return code


if __name__ == "__main__":
    sys.exit(main())
