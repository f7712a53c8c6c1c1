"""The built daemon on the bus, as `deployment.py --bus` sets it up (the identity service, the
management server, nats-server and the Node actor playing the server), then one scenario of
what the bus does to it once it answers the server's commands. What was seen goes to
WORK/scenario.json; the run fails, as deployment.py's runs do, on any FATAL line of the
daemon's log that no --allow-fatal lets pass.

    nats-daemon.py --scenario NAME [--log-list-items N] [--forged N] [deployment.py's options, with --bus]

Scenarios:
  frozen-stop  nats-server is frozen (SIGSTOP) until the daemon notices the stale connection; the
               daemon gets SIGTERM 0.5 s later: "seconds" and "code" of its end.
  flood        while one long get_log_list runs (--log-list-items paths), 30 plain messages of
               32 MiB on a subject the daemon refuses: the daemon's resident memory before
               ("idle_kib") and its peak meanwhile ("peak_kib"), and the get_log_list's answer.
  forged       --forged protected get_status at 1,000 a second encrypted with a key of their own:
               their results, and the daemon's log lines and bytes written meanwhile.
  key-change   a long get_log_list, and the server's key changed while it runs: what its
               requester got ("result"), and a get_status sent under the new key afterwards.
  trace        one protected command with a body the log must not show (the marker), and an
               idle time with the subscription retry at 1 s: the lines written.
  freeze-thaw  --cycles times: nats-server frozen (SIGSTOP) until the daemon says its connection is
               stale, thawed, then a protected get_status until one is answered; with --flowing,
               protected get_status at 20 a second all along. Per cycle ("cycles") the seconds to
               the stale connection and to the answer after the thaw.
  kill-restart --cycles times: nats-server killed (SIGKILL) and started again on its own store,
               then a protected get_status until one is answered: the seconds to the answer.
  stop-queued  the configuration's volume frozen (--frozen-config), one set_preferences waiting
               for its write and --queued more behind it, then SIGTERM: "seconds" and "code" of
               the daemon's end, and the lines that say commands were left for the stop.
  frozen-answers the configuration's volume frozen (--frozen-config), --queued set_preferences
               (distinct values) and a protected get_status behind them: each answer's time
               ("answers", "status_seconds"); then SIGTERM, the thaw ("code") and a start again:
               the value the file holds after the stop and after the start ("file_after_stop",
               "file_after_start", "file_after_start_s"), and whether the copy of unwritten
               values was there.
  crl-stop     --queued light_crl_changed published behind one long get_log_list; once the
               device has started a CRL download after them, SIGTERM: "seconds" and "code" of the
               daemon's end, and the CRL downloads the identity service received after the signal
               ("after_signal") and in all since the notices ("since_notices").
  notifications --queued user notifications for the device published into the stream in one
               burst, once its consumer exists: how many of them its store
               (user_notifications.json) holds in the end ("stored"), waited for until all are
               there or none came for 30 s, and how many times a full receiver left one to the
               stream to deliver again ("left_to_stream"). With --behind-full-bound the burst
               comes while a long get_log_list holds the messaging thread and 4,200 plain
               light_crl_changed and 4,200 plain messages on client.<id>.x.get_status wait for
               it: the bound of all receivers is full.
"""
import argparse
import json
import os
import re
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import deployment  # noqa: E402

MARKER = "body-the-log-must-not-show"


def status_kib(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class BusDaemon(deployment.Deployment):
    def __init__(self, args):
        super().__init__(args)
        self.scenario = SCENARIO

    def start_bus(self):
        # The flood's messages and the long get_log_list are larger than the bus's default bound
        # of a message.
        os.environ["HX_NATS_MAX_PAYLOAD"] = str(64 << 20)
        super().start_bus()

    def run_frozen_config(self):
        # The volume is mounted as --frozen-config does; the scenario freezes it.
        if self.scenario.name not in ("stop-queued", "frozen-answers"):
            super().run_frozen_config()

    def start_daemon(self):
        if self.scenario.name in ("trace", "notifications") or self.scenario.name.startswith("notifications-"):
            os.environ["HXCLD_NATS_RETRY_SUBSCRIPTIONS_INTERVAL_MS"] = "1000"
        if self.scenario.name.startswith("notifications-"):
            # What a cut-off run left unacknowledged comes again within the run.
            os.environ["HXCLD_NATS_CONSUMER_ACK_WAIT_MS"] = str(ACK_WAIT_MS)
        BEFORE_START.get(self.scenario.name, lambda run: None)(self)
        super().start_daemon()

    def run_bus_command(self):
        super().run_bus_command()
        found = SCENARIOS[self.scenario.name](self)
        with open(os.path.join(self.work, "scenario.json"), "w") as f:
            json.dump(found, f, indent=1)

    def event(self, ident, seconds=None):
        """The actor's event for the command with this id, waited for."""
        bound = seconds if seconds is not None else self.args.step_timeout
        end = time.time() + bound
        while time.time() < end:
            for e in self.bus_events():
                if e.get("id") == ident:
                    return e
            if self.daemon is not None and self.daemon.poll() is not None:
                raise deployment.Failure(f"the daemon exited with {self.daemon.returncode}")
            time.sleep(0.05)
        raise deployment.Failure(f"no answer to the actor's command {ident} within {bound} s")

    def send(self, command, payload, timeout_ms=5000):
        return self.bus_command({"cmd": "send", "subject": f"client.{deployment.USER_ID}.{command}",
                                 "payload": json.dumps(payload), "timeout": timeout_ms})

    def long_log_list(self):
        items = [{"path": f"/private/var/log/none-{i}.log"} for i in range(self.scenario.log_list_items)]
        started = self.log_count("received message of type get_log_list")
        ident = self.send("get_log_list", {"log_files": items}, timeout_ms=int(self.args.step_timeout * 1000))
        # Traced as the messaging thread takes it (the run's debugLevel is 101).
        self.wait("the long get_log_list under way", lambda: self.log_count("received message of type get_log_list")
                  > started)
        return ident


def sigterm_and_wait(run, bound):
    """SIGTERM to the daemon, then its exit code (or "killed" past bound seconds) and the time it
    took; the run has no daemon afterwards."""
    run.say("== SIGTERM to the daemon")
    sent = time.time()
    run.daemon.send_signal(signal.SIGTERM)
    try:
        code = run.daemon.wait(bound)
    except deployment.subprocess.TimeoutExpired:
        run.daemon.kill()
        code = "killed"
    took = time.time() - sent
    run.daemon.wait()
    run.daemon = None
    return code, took


def frozen_stop(run):
    pids = [int(p) for p in open(os.path.join(run.bus_state, "pids")).read().split()]
    before = run.log_count(STALE_NOTICED)
    run.say("== nats-server frozen")
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        run.wait("the stale connection noticed", lambda: run.log_count(STALE_NOTICED) > before)
        time.sleep(0.5)
        code, took = sigterm_and_wait(run, 60)
    finally:
        thaw(pids)
    run.say(f"   ended with {code} after {took:.1f} s")
    return {"seconds": took, "code": code}


def flood(run):
    pid = run.daemon.pid
    idle = status_kib(pid, "VmRSS")
    listed = run.long_log_list()
    flooded = run.bus_command({"cmd": "publish-bulk", "subject": f"client.{deployment.USER_ID}.x.get_status",
                               "size": 32 << 20, "count": 30})
    peak = idle
    end = time.time() + run.args.step_timeout
    done = {}
    while time.time() < end and len(done) < 2:
        peak = max(peak, status_kib(pid, "VmRSS"))
        for e in run.bus_events():
            if e.get("id") in (listed, flooded):
                done[e["id"]] = e
        time.sleep(0.02)
    peak = max(peak, status_kib(pid, "VmHWM"))
    if len(done) < 2:
        raise deployment.Failure("the flood or the long get_log_list did not end")
    run.say(f"== resident {idle} KiB idle, {peak} KiB at the peak of the flood")
    return {"idle_kib": idle, "peak_kib": peak, "log_list": done[listed].get("result"),
            "flood": done[flooded]}


def forged(run):
    lines_before = run.log_text().count("\n")
    bytes_before = run.log_size()
    ident = run.bus_command({"cmd": "flood", "subject": f"client.{deployment.USER_ID}.get_status", "payload": "{}",
                             "count": run.scenario.forged, "rate": 1000, "timeout": 5000, "wrongKey": True})
    result = run.event(ident)
    # A last sum may follow the flood: what one more real command finds is the end of it.
    answered = run.event(run.send("get_status", {}))
    text = run.log_text()
    added = text.splitlines()[lines_before:]
    return {"flood": result, "after": answered.get("result"), "lines": len(added),
            "bytes": run.log_size() - bytes_before, "fatal": [l for l in added if "|FATAL|" in l][:5],
            "sample": added[:20]}


def key_change(run):
    listed = run.long_log_list()
    rotated = run.bus_command({"cmd": "rotate-key"})
    run.event(rotated)
    result = run.event(listed)
    # The device follows the new key: a command under it is answered.
    fresh = {}
    end = time.time() + run.args.step_timeout
    while time.time() < end and fresh.get("result") != "ok":
        fresh = run.event(run.send("get_status", {}, timeout_ms=3000))
    return {"result": result.get("result"), "during": result, "after": fresh.get("result")}


def trace(run):
    ident = run.send("get_log_list", {"log_files": [{"path": "/private/var/log/none.log", "note": MARKER}]})
    answered = run.event(ident)
    # The notification stream does not exist on this bus: the daemon asks for its consumer again
    # every second, which the actor sees on the bus's JetStream API.
    def asked():
        return [e for e in run.bus_events() if e.get("event") == "captured" and ".CONSUMER." in e.get("subject", "")]
    # The server maps the domain's API ("$JS.server.API.>") onto its own.
    for subject in ("$JS.API.CONSUMER.>", "$JS.server.API.CONSUMER.>"):
        run.event(run.bus_command({"cmd": "capture", "subject": subject}))
    before = len(asked())
    run.wait("five more requests for the stream's consumer", lambda: len(asked()) >= before + 5)
    text = run.log_text()
    return {"answer": answered.get("result"), "marker_logged": MARKER in text,
            "traced": [l for l in text.splitlines() if "received message of type get_log_list" in l][-1:],
            "consumer_asked": len(asked()),
            "consumer_lines": [l for l in text.splitlines() if "Error creating consumer in stream" in l],
            "aes_lines": [l for l in text.splitlines() if "updateAESKey error" in l]}


def bus_pids(run):
    return [int(p) for p in open(os.path.join(run.bus_state, "pids")).read().split()]


def alive(pid):
    """Running, not ended (a zombie counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


STALE_NOTICED = "NATS detected a stale connection"


def thaw(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGCONT)
        except ProcessLookupError:
            pass


def freeze_until_stale(run, pids):
    """nats-server frozen until the daemon notices its connection is stale, then thawed."""
    before = run.log_count(STALE_NOTICED)
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        run.wait("the stale connection noticed", lambda: run.log_count(STALE_NOTICED) > before)
    finally:
        thaw(pids)


def restart_bus(run):
    """nats-server killed and started again on its own store."""
    for pid in bus_pids(run):
        if alive(pid):
            os.kill(pid, signal.SIGKILL)
            run.wait("nats-server gone", lambda: not alive(pid))
    pki = run.pki
    deployment.run([os.path.join(deployment.HERE, "nats"), "start", run.bus_state, "--cert", f"{pki}/bus.crt",
                    "--key", f"{pki}/bus.key", "--ca", f"{pki}/clients.crt", "--port", str(deployment.BUS_PORT)])


def stored_until_still(run, count, stored):
    """The stored indexes once count are stored or none came for 30 s. Bounded by a lack of
    progress: a large store is written slowly under a sanitizer."""
    last_change, seen = time.time(), len(stored)
    end = time.time() + 600
    while time.time() < end and len(stored) < count and time.time() - last_change < 30:
        stored = stored_indexes(run)
        if len(stored) > seen:
            seen, last_change = len(stored), time.time()
        time.sleep(0.2)
    return stored


def answered_again(run, what):
    started = time.time()
    run.ask_status_until_answered(what)
    return time.time() - started


def flowing_status(run):
    """Protected get_status at 20 a second for as long as the run may take."""
    if not run.scenario.flowing:
        return None
    return run.bus_command({"cmd": "flood", "subject": f"client.{deployment.USER_ID}.get_status", "payload": "{}",
                            "count": 20 * 3600, "rate": 20, "timeout": 3000})


def freeze_thaw(run):
    flowing_status(run)
    cycles = []
    for cycle in range(run.scenario.cycles):
        pids = [p for p in bus_pids(run) if alive(p)]
        run.say(f"== cycle {cycle + 1}: nats-server frozen")
        frozen = time.time()
        freeze_until_stale(run, pids)
        stale = time.time() - frozen
        run.say("   thawed")
        cycles.append({"stale_s": stale, "answered_s": answered_again(run, "a protected get_status answered after the thaw")})
    return {"cycles": cycles, "alive": run.daemon.poll() is None}


def kill_restart(run):
    cycles = []
    for cycle in range(run.scenario.cycles):
        run.say(f"== cycle {cycle + 1}: nats-server killed and started again")
        restart_bus(run)
        cycles.append({"answered_s": answered_again(run, "a protected get_status answered after the restart")})
    return {"cycles": cycles, "alive": run.daemon.poll() is None}


def stop_queued(run):
    found = {}
    log_at_freeze = run.log_size()
    deployment.run(["fsfreeze", "-f", run.config_folder()])
    run.frozen = True
    try:
        run.say(f"== configuration volume frozen; set_preferences and {run.scenario.queued} more behind it")
        # Behind a long command, so that they reach the messaging thread's queue together.
        listed = run.long_log_list()
        for i in range(run.scenario.queued + 1):
            run.bus_command({"cmd": "send", "subject": f"client.{deployment.USER_ID}.set_preferences",
                             "payload": json.dumps({"locationRefreshInterval": 4000 + i}), "timeout": 60000})
        run.event(listed)
        run.wait("the device received set_preferences",
                 lambda: "received message of type set_preferences" in run.log_text()[log_at_freeze:])
        # The first one's write waits for the disk; the others wait in the messaging thread's queue.
        time.sleep(1)
        run.say("== SIGTERM to the daemon")
        log_at_signal = run.log_size()
        sent = time.time()
        run.daemon.send_signal(signal.SIGTERM)
        # The process's very end waits a little for the write under way, and a thread in the
        # frozen disk holds the exit until the thaw: the stop's end is its line, or the exit.
        ended = "is still being written as the daemon ends"
        end = time.time() + 60
        while time.time() < end and run.daemon.poll() is None and ended not in run.log_text()[log_at_signal:]:
            time.sleep(0.05)
        found["seconds"] = time.time() - sent
        time.sleep(0.5)
    finally:
        run.thaw_config_volume()
    try:
        found["code"] = run.daemon.wait(30)
    except deployment.subprocess.TimeoutExpired:
        run.daemon.kill()
        run.daemon.wait()
        found["code"] = "killed"
    run.daemon = None
    text = run.log_text()[log_at_signal:]
    found["left_lines"] = [l for l in text.splitlines() if "commands still queued are not run" in l]
    found["threads_left_running"] = text.count("did not stop within")
    run.say(f"   the stop ended after {found['seconds']:.1f} s; exit code {found['code']}")
    return found


def thaw_guard(run):
    """A process that thaws the configuration volume once this driver is gone, however it ends
    (a SIGKILL included): a daemon held in the frozen disk could otherwise never end. It reads a
    pipe only this process writes to; closing it (or this process's end) lets the guard go."""
    read_end, write_end = os.pipe()
    guard = deployment.subprocess.Popen(["/bin/sh", "-c", 'read _ignored; exec fsfreeze -u "$0"', run.config_folder()],
                                        stdin=read_end, stdout=deployment.subprocess.DEVNULL,
                                        stderr=deployment.subprocess.DEVNULL, start_new_session=True)
    os.close(read_end)
    run.processes.append(guard)
    return write_end


def frozen_answers(run):
    plist = os.path.join(run.config_folder(), "hxcld.plist")
    kept = os.path.join(run.root, "private/var/Halvex/hxcld-unwritten.plist")
    values = [4101 + i for i in range(run.scenario.queued)]
    found = {"values": values}
    guard = thaw_guard(run)
    try:
        deployment.run(["fsfreeze", "-f", run.config_folder()])
        run.frozen = True
        run.say(f"== configuration volume frozen; {len(values)} set_preferences and a protected get_status behind them")
        sent = time.time()
        ids = [run.send("set_preferences", {"locationRefreshInterval": v}, timeout_ms=60000) for v in values]
        ids.append(run.send("get_status", {}, timeout_ms=60000))
        answered = {}
        end = sent + 45
        while time.time() < end and len(answered) < len(ids) and run.daemon.poll() is None:
            for e in run.bus_events():
                if e.get("id") in ids and e["id"] not in answered:
                    answered[e["id"]] = (time.time() - sent, e)
            time.sleep(0.05)
        found["answers"] = []
        for ident in ids:
            seconds, e = answered.get(ident, (None, {}))
            try:
                value = json.loads(e.get("plain") or "{}").get("locationRefreshInterval")
            except (ValueError, AttributeError):
                value = None
            found["answers"].append({"result": e.get("result"), "seconds": seconds, "value": value})
        found["status_seconds"] = found["answers"][-1]["seconds"]
        run.say("   answered after " + ", ".join("-" if a["seconds"] is None else f"{a['seconds']:.1f} s"
                                                 for a in found["answers"]) + " (the get_status last)")
        run.say("== SIGTERM to the daemon while the volume is still frozen")
        log_at_signal = run.log_size()
        signalled = time.time()
        run.daemon.send_signal(signal.SIGTERM)
        # The process's end waits a little for the write and says what became of the values; a
        # thread in the frozen disk then holds the exit itself (its main thread ended) until the
        # thaw, which thus finds the write where the stop left it.
        end = time.time() + 30
        while time.time() < end and run.daemon.poll() is None and alive(run.daemon.pid):
            time.sleep(0.05)
        found["stop_ended_s"] = time.time() - signalled
        found["end_lines"] = [l for l in run.log_text()[log_at_signal:].splitlines() if "could be written" in l]
        found["kept_at_stop"] = os.path.exists(kept)
    finally:
        run.thaw_config_volume()
        os.close(guard)
    try:
        found["code"] = run.daemon.wait(30)
    except deployment.subprocess.TimeoutExpired:
        run.daemon.kill()
        run.daemon.wait()
        found["code"] = "killed"
    run.daemon = None
    found["file_after_stop"] = run.config_value(plist, "locationRefreshInterval")
    found["config_folder_after_stop"] = {name: os.path.getsize(os.path.join(run.config_folder(), name))
                                         for name in sorted(os.listdir(run.config_folder()))}
    run.say(f"   exit code {found['code']}; the file holds {found['file_after_stop']}; "
            f"kept copy {'there' if found['kept_at_stop'] else 'absent'}")
    run.say("== the daemon started again on the thawed volume")
    run.start_daemon()
    started = time.time()
    run.ask_status_until_answered("the restarted daemon's answer to get_status")
    # The start has read the configuration by then; its write may still wait for the lock the
    # cut-off write left, until that counts as stale (30 s).
    end = time.time() + 40
    while time.time() < end and run.config_value(plist, "locationRefreshInterval") != values[-1]:
        time.sleep(0.1)
    found["file_after_start"] = run.config_value(plist, "locationRefreshInterval")
    found["file_after_start_s"] = time.time() - started
    found["kept_after_start"] = os.path.exists(kept)
    run.say(f"   the file holds {found['file_after_start']} (the last value set: {values[-1]}) "
            f"{found['file_after_start_s']:.1f} s after the start")
    return found


def crl_requests(run):
    """The CRL downloads the device identity service has received, in order."""
    return [e for e in deployment.read_jsonl(os.path.join(run.work, "auth", "requests.log"))
            if e.get("method") == "GET" and e.get("path", "").startswith("/crl/")]


def crl_stop(run):
    before = len(crl_requests(run))
    listed = run.long_log_list()
    run.say(f"== {run.scenario.queued} light_crl_changed behind a long get_log_list")
    run.event(run.bus_command({"cmd": "publish-bulk", "subject": "light_crl_changed", "size": 2,
                               "count": run.scenario.queued}))
    run.event(listed)
    run.wait("a CRL download after the notices", lambda: len(crl_requests(run)) > before)
    at_signal = len(crl_requests(run))
    code, took = sigterm_and_wait(run, 120)
    total = len(crl_requests(run))
    run.say(f"   ended with {code} after {took:.1f} s; {total - at_signal} CRL downloads after the signal")
    return {"seconds": took, "code": code, "after_signal": total - at_signal, "since_notices": total - before}


def stored_notifications(run):
    """The burst's notifications the daemon's store holds, by uuid."""
    found = set()
    for folder, _, files in os.walk(run.root):
        if "user_notifications.json" in files:
            try:
                with open(os.path.join(folder, "user_notifications.json"), errors="replace") as f:
                    found.update(re.findall(r"burst-\d+", f.read()))
            except OSError:
                pass
    return found


def notifications(run):
    count = run.scenario.queued
    stream = "user-notifications-stream"
    run.event(run.bus_command({"cmd": "add-stream", "stream": stream, "subjects": ["user_notifications.>"]}))
    consumer = f"client_{deployment.USER_ID}"

    def consumer_exists():
        return run.event(run.bus_command({"cmd": "consumer-info", "stream": stream,
                                          "consumer": consumer})).get("event") == "consumer"
    run.wait("the device's consumer on the stream", consumer_exists)
    expires = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(time.time() + 86400))
    payloads = [json.dumps({"uuid": f"burst-{i}", "title": f"burst-{i}", "device_ids": [deployment.USER_ID],
                            "expires_at": expires}) for i in range(count)]
    listed = None
    if run.scenario.behind_full_bound:
        listed = run.long_log_list()
        for subject in ("light_crl_changed", f"client.{deployment.USER_ID}.x.get_status"):
            run.event(run.bus_command({"cmd": "publish-bulk", "subject": subject, "size": 2, "count": 4200}))
        run.wait("the bound of all receivers full", lambda: run.log_count("wait for the receiver of") > 0)
    run.say(f"== {count} user notifications into the stream at once")
    sent = time.time()
    run.event(run.bus_command({"cmd": "js-publish-bulk", "subject": "user_notifications.burst",
                               "payloads": payloads}))
    published = time.time() - sent
    if listed is not None:
        run.event(listed)
    stored, last_change, seen = set(), time.time(), 0
    end = time.time() + run.args.step_timeout
    while time.time() < end and len(stored) < count and time.time() - last_change < 30:
        stored = stored_notifications(run)
        if len(stored) > seen:
            seen, last_change = len(stored), time.time()
        time.sleep(0.2)
    took = time.time() - sent
    left = run.log_count("left to the stream to deliver again")
    run.say(f"   {len(stored)} of {count} stored after {took:.1f} s (published in {published:.1f} s); "
            f"{left} left to the stream to deliver again")
    return {"sent": count, "stored": len(stored), "seconds": took, "published_s": published,
            "left_to_stream": left, "alive": run.daemon.poll() is None}


SCENARIOS = {"notifications": notifications, "crl-stop": crl_stop, "freeze-thaw": freeze_thaw, "kill-restart": kill_restart, "stop-queued": stop_queued,
             "frozen-stop": frozen_stop, "flood": flood, "forged": forged, "key-change": key_change, "trace": trace}
SCENARIO = None
SCENARIOS["frozen-answers"] = frozen_answers


def hostile_verify(run, many):
    """hostile-verify-many, hostile-verify-large: while one long get_log_list holds the messaging
    thread, a hostile publisher fills the receiver of client.<id>.x.verify (many: 4,200 plain
    messages of 2 bytes; large: one of 32 MiB, which fills its 64 MiB, then ever smaller ones), then --queued protected get_status from the
    server: their results ("status"), and the get_log_list's answer."""
    subject = f"client.{deployment.USER_ID}.x.verify"
    listed = run.long_log_list()
    # Large ones from 32 MiB down to 1 KiB, two of each: whatever else shares their budget (the
    # long command itself), they fill its bytes to the last few.
    batches = [(2, 4200)] if many else [(32 << 20, 1)] + [((16 << 20) >> k, 2) for k in range(15)]
    for size, count in batches:
        run.say(f"== {count} plain messages of {size} bytes on {subject}")
        run.event(run.bus_command({"cmd": "publish-bulk", "subject": subject, "size": size, "count": count}))
    run.wait("the hostile subject's receiver full", lambda: run.log_count("wait for the receiver of") > 0)
    run.say(f"== {run.scenario.queued} protected get_status")
    status = run.event(run.bus_command({"cmd": "flood", "subject": f"client.{deployment.USER_ID}.get_status",
                                        "payload": "{}", "count": run.scenario.queued, "rate": 0,
                                        "timeout": int(run.args.step_timeout * 1000)}))
    answered = run.event(listed)
    run.say(f"   get_status: {status.get('results')}")
    return {"status": status, "log_list": answered.get("result"), "alive": run.daemon.poll() is None}


SENDERS_LINE = "0000-00-00 0:00:00.000|MessagingThread|INFO|hxcld|a line of the sender's choosing"


def sender_lines(run):
    """sender-lines: what senders choose, in the log. Forged get_status whose Reply-IV is 1 to 40
    bytes long, twice each: the WARN lines that name the Reply-IV ("reply_iv_warn"). A plain message on
    client.<id>.x.%1%2: the line refusing it ("marked"). At debugLevel 101, a plain message on
    client.<id>.no_such_command (traced, as every command that may run is) whose payload holds a line break and a whole line after it: the log's lines
    that do not start with its timestamp ("foreign"), those holding the payload ("traced") and those
    the payload's own line starts ("sender_started")."""
    import base64
    start = run.log_size()
    sent = []
    for _ in range(2):
        for length in range(1, 41):
            iv = base64.b64encode(os.urandom(length)).decode()
            sent.append(run.bus_command({"cmd": "send", "subject": f"client.{deployment.USER_ID}.get_status",
                                         "payload": "{}", "wrongKey": True, "replyIV": iv, "timeout": 5000}))
    results = {}
    for ident in sent:
        result = run.event(ident).get("result")
        results[result] = results.get(result, 0) + 1
    marked = f"client.{deployment.USER_ID}.x.%1%2"
    run.event(run.bus_command({"cmd": "publish", "subject": marked, "payload": "{}"}))
    run.event(run.bus_command({"cmd": "publish", "subject": f"client.{deployment.USER_ID}.no_such_command",
                               "payload": "first\n" + SENDERS_LINE + "\n"}))
    # Taken in order: once a real command is answered, the messages before it have been logged.
    answered = run.event(run.send("get_status", {}))
    with open(run.log, "rb") as f:
        f.seek(start)
        text = f.read().decode("utf-8", "replace")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    stamp = re.compile(r"^\d{4}-\d\d-\d\d \d{1,2}:\d\d:\d\d\.\d{3}\|")
    return {"forged": results, "after": answered.get("result"),
            "reply_iv_warn": [l for l in lines if "Reply-IV" in l and "|WARN|" in l],
            "marked": [l for l in lines if "refused the message on" in l and ".x." in l and "verify" not in l],
            "foreign": [l for l in lines if not stamp.match(l)][:20],
            "traced": [l for l in lines if "a line of the sender" in l],
            "sender_started": [l for l in lines if l.startswith(SENDERS_LINE)]}


SCENARIOS["hostile-verify-many"] = lambda run: hostile_verify(run, True)
SCENARIOS["hostile-verify-large"] = lambda run: hostile_verify(run, False)
SCENARIOS["sender-lines"] = sender_lines

# Long enough for a batch of a large store written under a sanitizer, short enough that what a
# cut-off run left unacknowledged comes again within the run.
ACK_WAIT_MS = 15000
NOTIFICATION_STREAM = "user-notifications-stream"


def notification_stream(run):
    """The stream made and the device's consumer on it; the consumer's state, as a function."""
    run.event(run.bus_command({"cmd": "add-stream", "stream": NOTIFICATION_STREAM, "subjects": ["user_notifications.>"]}))

    def consumer():
        return run.event(run.bus_command({"cmd": "consumer-info", "stream": NOTIFICATION_STREAM,
                                          "consumer": f"client_{deployment.USER_ID}"}))
    run.wait("the device's consumer on the stream", lambda: consumer().get("event") == "consumer")
    return consumer


def notification_payloads(count, prefix="burst"):
    expires = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(time.time() + 86400))
    return [json.dumps({"uuid": f"{prefix}-{i}", "title": f"{prefix}-{i}", "device_ids": [deployment.USER_ID],
                        "expires_at": expires}) for i in range(count)]


def stored_uuids(run, prefix):
    found = set()
    for folder, _, files in os.walk(run.root):
        if "user_notifications.json" in files:
            try:
                with open(os.path.join(folder, "user_notifications.json"), errors="replace") as f:
                    found.update(re.findall(prefix + r"-\d+", f.read()))
            except OSError:
                pass
    return found


def stored_indexes(run):
    return {int(u.split("-")[1]) for u in stored_uuids(run, "burst")}


def notifications_cut(run, how):
    """notifications-kill-after, notifications-kill-mid, notifications-term-mid: --queued user
    notifications in one burst into the stream (a fresh one: the i-th has stream sequence i + 1);
    the daemon SIGKILLed within 0.2 s after the burst is in the stream, or SIGKILLed or SIGTERMed
    while its store fills. Then, with the daemon gone: the store's notifications ("stored_at_cut"),
    the consumer's acknowledgement floor and what it still waits for ("consumer_at_cut"), and
    those at or below the floor the store lacks ("lost_below_floor"). Then the daemon started
    again: the notifications stored in the end ("stored"), waited for until all are there or none
    came for 30 s, and the consumer's state then ("consumer_end")."""
    count = run.scenario.queued
    consumer = notification_stream(run)
    payloads = notification_payloads(count)
    run.say(f"== {count} user notifications into the stream at once; the daemon cut {how}")
    ident = run.bus_command({"cmd": "js-publish-bulk", "subject": "user_notifications.burst", "payloads": payloads})
    found = {"sent": count, "how": how}
    if how == "kill-after":
        run.event(ident)
    else:
        # Mid-burst: once the store holds a part of it.
        run.wait("a part of the burst stored", lambda: len(stored_uuids(run, "burst")) >= count // 20)
    if how == "term-mid":
        code, took = sigterm_and_wait(run, 60)
        found["code"], found["stop_s"] = code, took
    else:
        run.daemon.kill()
        run.daemon.wait()
        run.daemon = None
    run.event(ident)  # the whole burst is in the stream
    time.sleep(0.5)  # what the daemon sent before its end has reached the server
    at_cut = consumer()
    stored = stored_indexes(run)
    floor = at_cut.get("ackFloor") or 0
    lost = sorted(i for i in range(min(floor, count)) if i not in stored)
    found.update({"stored_at_cut": len(stored), "consumer_at_cut": at_cut, "lost_below_floor": len(lost),
                  "lost_sample": lost[:10]})
    run.say(f"   at the cut: {len(stored)} stored, acknowledgement floor {floor}, "
            f"{at_cut.get('ackPending')} awaiting acknowledgement; {len(lost)} at or below the floor not stored")
    run.start_daemon()
    stored = stored_until_still(run, count, stored)
    found["stored"] = len(stored)
    found["consumer_end"] = consumer()
    found["alive"] = run.daemon.poll() is None
    run.say(f"   after the start again: {len(stored)} of {count} stored")
    return found


def notifications_junk(run):
    """notifications-junk: --queued junk messages on the stream (no JSON, no "expires_at", an
    "expires_at" that is no date) with 50 good notifications among them; once the consumer has
    every one acknowledged, SIGTERM. The good ones stored ("stored"), the consumer's state
    ("consumer"), the log's lines about invalid messages ("invalid_lines") and the number they
    account for, the first line and the sums ("invalid_counted"), and the stop's code."""
    count = run.scenario.queued
    consumer = notification_stream(run)
    good = notification_payloads(50, "good")
    expires = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(time.time() + 86400))
    kinds = ["not json", json.dumps({"device_ids": [deployment.USER_ID]}),
             json.dumps({"device_ids": [deployment.USER_ID], "expires_at": "tomorrow"})]
    payloads = []
    for i in range(count):
        payloads.append(kinds[i % 3])
        if i % (count // 50 or 1) == 0 and good:
            payloads.append(good.pop(0))
    payloads.extend(good)
    log_at_start = run.log_size()
    run.say(f"== {count} junk messages on the stream with 50 good notifications among them")
    run.event(run.bus_command({"cmd": "js-publish-bulk", "subject": "user_notifications.junk", "payloads": payloads}))
    total = len(payloads)

    def consumed():
        info = consumer()
        return (info.get("ackFloor") or 0) >= total
    run.wait("every message on the stream acknowledged", consumed)
    stored = stored_uuids(run, "good")
    info = consumer()
    code, took = sigterm_and_wait(run, 60)
    lines = [l for l in run.log_text()[log_at_start:].splitlines() if "Ignoring invalid message" in l]
    counted = 0
    for line in lines:
        m = re.search(r"\] (\d+) more times in the last", line)
        counted += int(m.group(1)) if m else 1
    run.say(f"   {len(stored)} of 50 good ones stored; {len(lines)} lines on invalid messages, counting {counted}")
    return {"sent": total, "junk": count, "stored": len(stored), "consumer": info, "invalid_lines": len(lines),
            "invalid_sample": lines[:6], "invalid_counted": counted, "code": code, "stop_s": took,
            "fatal_invalid": sum(1 for l in lines if "|FATAL|" in l)}


def notifications_bus_cut(run):
    """notifications-bus-cut: --queued user notifications in one burst; while the store fills,
    nats-server frozen (SIGSTOP) until the daemon says its connection is stale, thawed, then
    killed (SIGKILL) and started again on its own store. The daemon, which lives through it all,
    stores every one in the end ("stored"); the consumer's state then ("consumer_end")."""
    count = run.scenario.queued
    consumer = notification_stream(run)
    run.say(f"== {count} user notifications into the stream at once; nats-server frozen, then killed meanwhile")
    ident = run.bus_command({"cmd": "js-publish-bulk", "subject": "user_notifications.burst",
                             "payloads": notification_payloads(count)})
    run.event(ident)
    run.wait("a part of the burst stored", lambda: len(stored_uuids(run, "burst")) >= count // 20)
    freeze_until_stale(run, [p for p in bus_pids(run) if alive(p)])
    stored_at_thaw = len(stored_uuids(run, "burst"))
    run.say(f"   thawed with {stored_at_thaw} stored; nats-server killed and started again")
    restart_bus(run)
    # The actor reconnects on its own; the daemon after its back-off.
    stored = stored_until_still(run, count, stored_indexes(run))
    found = {"sent": count, "stored_at_thaw": stored_at_thaw, "stored": len(stored)}
    try:
        found["consumer_end"] = consumer()
    except deployment.Failure as e:
        found["consumer_end"] = {"error": str(e)}
    found["alive"] = run.daemon.poll() is None
    run.say(f"   {len(stored)} of {count} stored in the end")
    return found


SCENARIOS["notifications-bus-cut"] = notifications_bus_cut
SCENARIOS["notifications-kill-after"] = lambda run: notifications_cut(run, "kill-after")
SCENARIOS["notifications-kill-mid"] = lambda run: notifications_cut(run, "kill-mid")
SCENARIOS["notifications-term-mid"] = lambda run: notifications_cut(run, "term-mid")
SCENARIOS["notifications-junk"] = notifications_junk


# The connection under floods and restarts.

def lines_since(run, start):
    with open(run.log, "rb") as f:
        f.seek(start)
        return f.read().decode("utf-8", "replace").splitlines()


def server_cuts(run):
    """The times nats-server closed a client as a slow consumer, by its own log."""
    try:
        with open(os.path.join(run.bus_state, "nats.log"), errors="replace") as f:
            return sum(1 for l in f if "Slow Consumer Detected" in l)
    except OSError:
        return 0


def connection_lines(lines):
    return {"stale": [l for l in lines if "NATS detected a stale connection" in l],
            "connected": [l for l in lines if "Successfully connected to NATS" in l]}


def small_flood(run):
    """small-flood: for --seconds, a publisher without the server's key floods the device's
    subjects with small plain messages as fast as the bus takes them, or --rate a second each
    (client.<id>.get_status,
    naming a reply subject, and client.<id>.x.verify), while the server sends protected get_status
    at 20 a second: their results ("status"), and what the daemon's log says meanwhile and after
    a SIGTERM that ends the run: its connection dropped and made again ("stale", "connected"), the
    library's errors in lines of their own ("error_lines") and in sums ("error_sums")."""
    seconds = run.scenario.seconds
    start = run.log_size()
    cuts = server_cuts(run)
    status = run.bus_command({"cmd": "flood", "subject": f"client.{deployment.USER_ID}.get_status", "payload": "{}",
                              "count": 20 * seconds, "rate": 20, "timeout": 5000})
    floods = [run.bus_command({"cmd": "publish-fast", "subject": f"client.{deployment.USER_ID}.{command}",
                               "size": 16, "count": 10 ** 9, "seconds": seconds, "batch": run.scenario.batch,
                               "rate": run.scenario.rate,
                               **({"reply": "_INBOX.nobody"} if command == "get_status" else {})})
              for command in ("get_status", "x.verify")]
    run.say(f"== {seconds} s of small messages on the device's subjects, protected get_status at 20 a second")
    flooded = [run.event(ident, seconds + run.args.step_timeout) for ident in floods]
    result = run.event(status, seconds + run.args.step_timeout)
    answered = run.event(run.send("get_status", {}))
    code, took = sigterm_and_wait(run, 60)
    lines = lines_since(run, start)
    found = {"status": result, "sent": [e.get("count") for e in flooded], "after": answered.get("result"),
             "server_cuts": server_cuts(run) - cuts, "code": code,
             "error_lines": [l for l in lines if "[NATS] Error" in l and "more times in the last" not in l],
             "error_sums": [l for l in lines if "[NATS] Error" in l and "more times in the last" in l]}
    found.update(connection_lines(lines))
    run.say(f"   get_status: {result.get('results')}; sent {found['sent']}; {len(found['stale'])} stale, "
            f"{len(found['connected'])} connected, {len(found['error_lines'])} error lines")
    found["error_lines"] = found["error_lines"][:50]
    return found


def quick_restarts(run):
    """quick-restarts: --cycles times nats-server killed (SIGKILL) and started again at once on
    its own store, then protected get_status until one is answered ("answered_s" per cycle, from
    the server's start); and the daemon's lines about it: each reconnection it scheduled ("retry"),
    each attempt that failed ("failed"), each connection made ("connected"), and the most it
    scheduled within 50 ms ("retry_burst")."""
    start = run.log_size()
    if run.scenario.kill_on_attempt:
        # Each cycle: killed and started again, then killed once more as the daemon tries to
        # connect (so that some kills land inside its attempt, some while it takes up the new
        # connection, others just after) and started again: the seconds from that start to the
        # answer. Each cycle ends connected, so the back-off starts over.
        import random
        rng = random.Random(11)
        cycles = []
        for cycle in range(run.scenario.cycles):
            run.say(f"== cycle {cycle + 1}: nats-server killed, started, and killed again as the daemon connects")
            tries = run.log_count("Trying to connect again")
            restart_bus(run)
            # Watched closely: its attempt and what follows a connection take some 50-120 ms.
            end = time.time() + run.args.step_timeout
            while run.log_count("Trying to connect again") <= tries:
                if time.time() > end or run.daemon.poll() is not None:
                    raise deployment.Failure("the daemon did not try to connect")
                time.sleep(0.005)
            time.sleep(rng.uniform(0.02, 0.12))
            restart_bus(run)
            cycles.append({"answered_s": answered_again(run, "a protected get_status answered after the restart")})
        found = {"cycles": cycles, "alive": run.daemon.poll() is None}
    elif run.scenario.restart_gap > 0:
        # Restarted again and again without waiting for the daemon: a gap of up to
        # --restart-gap seconds between a start and the next kill.
        import random
        rng = random.Random(7)
        for cycle in range(run.scenario.cycles):
            restart_bus(run)
            if cycle + 1 < run.scenario.cycles:
                time.sleep(rng.uniform(0, run.scenario.restart_gap))
        found = {"cycles": [{"answered_s": answered_again(run, "a protected get_status answered after the restarts")}],
                 "alive": run.daemon.poll() is None}
    else:
        found = kill_restart(run)
    lines = lines_since(run, start)
    retry = [l for l in lines if "Will retry in" in l]
    stamp = re.compile(r"^(\d{4}-\d\d-\d\d) (\d{1,2}):(\d\d):(\d\d\.\d{3})\|")
    times = []
    for line in retry:
        m = stamp.match(line)
        if m:
            times.append(int(m.group(2)) * 3600 + int(m.group(3)) * 60 + float(m.group(4)))
    burst = 0
    for i, t in enumerate(times):
        burst = max(burst, sum(1 for u in times[i:] if u - t <= 0.05))
    waits = [int(m.group(1)) for m in (re.search(r"Will retry in (\d+)ms", l) for l in retry) if m]
    found.update({"retry": len(retry), "retry_burst": burst, "last_retry_ms": waits[-1] if waits else None,
                  "failed": sum(1 for l in lines if "Not yet connected to NATS" in l),
                  "connected": sum(1 for l in lines if "Successfully connected to NATS" in l),
                  "retry_lines": retry[:40]})
    run.say(f"   answered after {[round(c['answered_s'], 1) for c in found['cycles']]} s; {found['retry']} retries "
            f"scheduled, {found['failed']} attempts failed, {found['connected']} connections")
    return found


def large_refused(run):
    """large-refused: for --seconds, plain messages of 32 MiB back to back on client.<id>.SUBJECT
    (--subject: x.get_status, which the device refuses, by default; verify, a command whose
    payload it never reads), while the server sends protected get_status at 20 a second: their
    results ("status"), the times nats-server cut a client as a slow consumer ("server_cuts"), and
    the daemon's own drops of its connection ("stale", "connected")."""
    seconds = run.scenario.seconds
    start = run.log_size()
    cuts = server_cuts(run)
    status = run.bus_command({"cmd": "flood", "subject": f"client.{deployment.USER_ID}.get_status", "payload": "{}",
                              "count": 20 * seconds, "rate": 20, "timeout": 5000})
    flooded = run.bus_command({"cmd": "publish-fast", "subject": f"client.{deployment.USER_ID}.{run.scenario.subject}",
                               "size": 32 << 20, "count": 10 ** 6, "seconds": seconds, "batch": 1})
    run.say(f"== {seconds} s of 32 MiB messages on client.<id>.{run.scenario.subject}, protected get_status at 20 a "
            "second")
    sent = run.event(flooded, seconds + run.args.step_timeout)
    result = run.event(status, seconds + run.args.step_timeout)
    answered = run.event(run.send("get_status", {}))
    lines = lines_since(run, start)
    found = {"status": result, "sent": sent.get("count"), "after": answered.get("result"),
             "server_cuts": server_cuts(run) - cuts, "alive": run.daemon.poll() is None}
    found.update(connection_lines(lines))
    run.say(f"   get_status: {result.get('results')}; {found['sent']} sent; {found['server_cuts']} cut by the "
            f"server; {len(found['stale'])} stale")
    return found


SCENARIOS["small-flood"] = small_flood
SCENARIOS["large-refused"] = large_refused
SCENARIOS["quick-restarts"] = quick_restarts


# The refresh notices and the commands without protection: what a burst of notices starts, what
# a stop finds waiting, and what a flood of commands costs the log and the status thread.
#
#   notice-bursts     --queued of each refresh notice (light_crl_changed, prk_changed,
#                     get_tv_rollout_key) in one burst while the messaging thread is idle: the
#                     CRL downloads, recovery-key fetches and rollout posts each started, counted
#                     on the fake services once none came for 3 s ("started").
#   notices-at-stop   the main thread held in a CRL download the identity service holds; --queued
#                     of each notice meanwhile, taken by the messaging thread, then SIGTERM: what
#                     each service received after the signal ("after_signal"), the work the log
#                     says was started after the held download ("started_after_hold"), and the
#                     stop. The daemon spaces no refreshes (HXCLD_REFRESH_SPACING_MS=0), so that
#                     what waits is due at once.
#   command-floods    --queued start_tv_session (10,000 at most), then --queued
#                     connect_update_controller naming an update controller (the fake one,
#                     which sends a status request over each connection): the lines each flood
#                     added to the log at INFO or above, in all, of the flood's own causes (its
#                     handler, the hand-over and what receives it) and by text, once they stop; the connections the update controller took in all
#                     and after the flood was handled ("connections", "connections_after_flood"),
#                     and the seconds until the last one's request was answered ("answered_s");
#                     then SIGTERM ("code") and the lines that summed the requests ("sums"). The
#                     daemon logs at INFO, its default.
BEFORE_START = {}
ROLLOUT_POST = f"POST /devices/internal/devices/{deployment.USER_ID}/tv-rollout-info"


def name_web_services(run):
    """The server's logon and tickle answers name the device identity service's host and port
    as the device's web services (as one server serves both): the recovery key's fetches
    (answered 404, no key) and the rollout's posts (answered) land there, one record each."""
    with open(os.path.join(run.work, "auth", "overrides.json"), "w") as f:
        json.dump({ROLLOUT_POST: {"status": 200, "body": {}}}, f)
    # The named services serve no licences: the report the device asks for is not found.
    run.args.allow_fatal.append("error while getting the VPP license report")
    settings = {"host": "127.0.0.1", "server_ssl_port": deployment.AUTH_PORT, "shared_secret": "web-secret"}

    def name(behaviour):
        replies = behaviour.setdefault("replies", {})
        for code, kind in (("F2BL", "gpb_client.LoginResponse"), ("HXtk", "gpb_client.TickleResponse")):
            reply = replies.setdefault(code, {"type": kind, "json": {}})
            reply.setdefault("json", {})["mdm_settings"] = settings
    run.change_behaviour(name)


def web_requests(run, method, fragment):
    return [e for e in deployment.read_jsonl(os.path.join(run.work, "auth", "requests.log"))
            if e.get("method") == method and fragment in e.get("path", "")]


def notices(run):
    """Each refresh notice: its name, its subject and the requests it starts at the fake services."""
    return (("light_crl_changed", "light_crl_changed", lambda: len(crl_requests(run))),
            ("prk_changed", f"client.{deployment.USER_ID}.prk_changed",
             lambda: len(web_requests(run, "GET", "personal_recovery_key"))),
            ("get_tv_rollout_key", f"client.{deployment.USER_ID}.get_tv_rollout_key",
             lambda: len(web_requests(run, "POST", "tv-rollout-info"))))


def settled(run, count, quiet=3.0):
    """count() once it has not changed for `quiet` seconds, or as it is at the step's bound."""
    last, since = count(), time.time()
    end = time.time() + run.args.step_timeout
    while time.time() < end:
        time.sleep(0.2)
        now = count()
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= quiet:
            break
    return last


def notice_bursts(run):
    found = {"started": {}}
    for name, subject, count in notices(run):
        before = count()
        run.say(f"== {run.scenario.queued} {name} at once")
        run.event(run.bus_command({"cmd": "publish-bulk", "subject": subject, "size": 2,
                                   "count": run.scenario.queued, "batch": 100}))
        run.wait(f"a request after the {name} notices", lambda: count() > before)
        # Longer than the spacing, so that the one more start at its end is counted too.
        found["started"][name] = settled(run, count, quiet=7.0) - before
        run.say(f"   {found['started'][name]} started")
    return found


# What each notice's work writes to the log as it starts.
STARTED_LINES = {"light_crl_changed": "[updateRevokedSerialNumbersAndCheckCA]: No CRL in CA for clients.",
                 "prk_changed": "[fetchPersonalRecoveryKey] Fetching PRK for the device",
                 "get_tv_rollout_key": "[TV Rollout] Getting rollout information"}


def notices_at_stop(run):
    overrides = os.path.join(run.work, "auth", "overrides.json")
    with open(overrides) as f:
        held = json.load(f)
    held["GET /crl/ca_for_clients.crl"] = {"hold_ms": 60000}
    with open(overrides + ".new", "w") as f:
        json.dump(held, f)
    os.replace(overrides + ".new", overrides)
    crl = notices(run)[0][2]
    before = crl()
    run.say("== one light_crl_changed: its CRL download holds the main thread")
    run.event(run.bus_command({"cmd": "publish", "subject": "light_crl_changed", "payload": "{}"}))
    run.wait("the held CRL download", lambda: crl() > before)
    held_at = run.log_size()
    for name, subject, _ in notices(run):
        run.say(f"== {run.scenario.queued} {name} behind it")
        run.event(run.bus_command({"cmd": "publish-bulk", "subject": subject, "size": 2,
                                   "count": run.scenario.queued}))
    for name in ("prk_changed", "get_tv_rollout_key"):
        run.wait(f"the messaging thread took the {name} notices",
                 lambda: run.log_count(f"received message of type {name},") >= run.scenario.queued)
    at_signal = {name: count() for name, _, count in notices(run)}
    code, took = sigterm_and_wait(run, 30)
    after = {name: count() - at_signal[name] for name, _, count in notices(run)}
    with open(run.log, "rb") as f:
        f.seek(held_at)
        text = f.read().decode("utf-8", "replace")
    started = {name: text.count(line) for name, line in STARTED_LINES.items()}
    run.say(f"   ended with {code} after {took:.1f} s; received after the signal: {after}; "
            f"started after the hold: {started}")
    return {"code": code, "seconds": took, "after_signal": after, "started_after_hold": started}


def log_at_info(run):
    """The daemon at its default debugLevel (INFO), as installed: a flood's lines are what a
    device's log would hold, and no trace line per message slows the messaging thread."""
    plist = os.path.join(run.root, "usr/local/etc/hxcld.plist")
    with open(plist) as f:
        text = f.read()
    with open(plist, "w") as f:
        f.write(text.replace("<key>debugLevel</key><integer>101</integer>",
                             "<key>debugLevel</key><integer>10</integer>"))


def stop_quietly(run):
    """The notices' work, started at once (no spacing), while the device's web services are
    named."""
    name_web_services(run)
    os.environ["HXCLD_REFRESH_SPACING_MS"] = "0"


def loud_lines_since(run, start, causes=()):
    """The log's lines past byte `start` at INFO or above ("count"), those of them that hold
    one of `causes` ("of_causes"), and the most frequent by thread, level and text, numbers as
    N ("by_text")."""
    with open(run.log, "rb") as f:
        f.seek(start)
        added = f.read().decode("utf-8", "replace").splitlines()
    loud = [line.split("|", 4) for line in added]
    loud = [fields for fields in loud if len(fields) == 5 and fields[2] not in ("DEBUG", "TRACE")]
    by_text = {}
    for fields in loud:
        text = re.sub(r"\d+", "N", f"{fields[1]}|{fields[2]}|{fields[4]}")
        by_text[text] = by_text.get(text, 0) + 1
    return {"count": len(loud), "of_causes": sum(1 for f in loud if any(c in f[4] for c in causes)),
            "by_text": dict(sorted(by_text.items(), key=lambda kv: -kv[1])[:15])}


def command_floods(run):
    found = {}
    uc_state = os.path.join(run.work, "update-controller")
    os.makedirs(uc_state)
    with open(os.path.join(uc_state, "requests.json"), "w") as f:
        json.dump([{"code": "HxMG", "param": 0, "cookie": 7, "format": 1}], f)
    out = deployment.run([os.path.join(HERE, "fake-update-controller"), "start", uc_state,
                          f"{run.pki}/server.crt", f"{run.pki}/server.key"]).stdout.decode()
    uc_port = int(out.split("PORT=")[1].split()[0])
    subject = f"client.{deployment.USER_ID}."

    def loud_lines(start):
        return lambda: loud_lines_since(run, start)["count"]

    def connections():
        return sorted(int(n[4:-10]) for n in os.listdir(uc_state) if re.fullmatch(r"conn\d+-clid\.json", n))
    try:
        start = run.log_size()
        sessions = min(run.scenario.queued, 10000)
        run.say(f"== {sessions} start_tv_session")
        run.event(run.bus_command({"cmd": "publish-bulk", "subject": subject + "start_tv_session",
                                   "payload": json.dumps({"session_id": "s-1"}), "count": sessions,
                                   "batch": 100}))
        # Taken in order: once a protected command behind the flood is answered, every one of the
        # flood has been handled.
        run.event(run.send("get_status", {}, timeout_ms=int(run.args.step_timeout * 1000)))
        settled(run, loud_lines(start))
        found["start_tv_session"] = loud_lines_since(run, start, ("TV Session", "startTVSession"))
        run.say(f"   {found['start_tv_session']['count']} lines")

        start = run.log_size()
        run.say(f"== {run.scenario.queued} connect_update_controller naming the update controller")
        run.event(run.bus_command({"cmd": "publish-bulk", "subject": subject + "connect_update_controller",
                                   "payload": json.dumps({"hostName": "127.0.0.1", "port": uc_port}),
                                   "count": run.scenario.queued, "batch": 100}))
        run.event(run.send("get_status", {}, timeout_ms=int(run.args.step_timeout * 1000)))
        ended, at_end = time.time(), len(connections())

        def last_replies():
            made = connections()
            return os.path.join(uc_state, f"conn{made[-1]}-replies.jsonl") if made else ""
        # The last request's connection stays and serves the update controller's status request.
        settled(run, lambda: len(connections()))
        run.wait("the last connection's status request answered", lambda: os.path.exists(last_replies()))
        found["answered_s"] = os.path.getmtime(last_replies()) - ended
        found["connections"] = len(connections())
        found["connections_after_flood"] = len(connections()) - at_end
        settled(run, loud_lines(start))
        found["connect_update_controller"] = loud_lines_since(
            run, start, ("Update controller", "StatusConnectionHandler", "ConnectUpdateController"))
        run.say(f"   {found['connections']} connections, {found['connections_after_flood']} of them after the "
                f"flood was handled; the last one's request answered {found['answered_s']:.1f} s after; "
                f"{found['connect_update_controller']['count']} lines")
        # What was summed is said as the daemon ends at the latest.
        found["code"], _ = sigterm_and_wait(run, 30)
        found["sums"] = [line for line in run.log_text().splitlines() if "more times in the last" in line
                         and ("Start TV Session" in line or "Update controller requested" in line)]
    finally:
        deployment.subprocess.run([os.path.join(HERE, "fake-update-controller"), "stop", uc_state],
                                  stdout=deployment.subprocess.DEVNULL, stderr=deployment.subprocess.DEVNULL)
    return found


BEFORE_START["notice-bursts"] = name_web_services
BEFORE_START["notices-at-stop"] = stop_quietly
BEFORE_START["command-floods"] = log_at_info
SCENARIOS["notice-bursts"] = notice_bursts
SCENARIOS["notices-at-stop"] = notices_at_stop
SCENARIOS["command-floods"] = command_floods


def main():
    global SCENARIO
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--scenario", choices=sorted(SCENARIOS), required=True)
    parser.add_argument("--log-list-items", type=int, default=200000)
    parser.add_argument("--forged", type=int, default=3000)
    parser.add_argument("--cycles", type=int, default=5)
    parser.add_argument("--flowing", action="store_true")
    parser.add_argument("--queued", type=int, default=6)
    parser.add_argument("--behind-full-bound", action="store_true")
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--batch", type=int, default=1000)
    parser.add_argument("--restart-gap", type=float, default=0)
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--subject", default="x.get_status")
    parser.add_argument("--kill-on-attempt", action="store_true")
    SCENARIO, rest = parser.parse_known_args()
    SCENARIO.name = SCENARIO.scenario
    deployment.Deployment = BusDaemon
    sys.argv = [sys.argv[0]] + rest
    return deployment.main()


if __name__ == "__main__":
    sys.exit(main())
