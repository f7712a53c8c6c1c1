#!/usr/bin/python3
"""A desktop notification server for tests: owns org.freedesktop.Notifications on the bus named
by DBUS_SESSION_BUS_ADDRESS and speaks its interface (Notify, CloseNotification,
GetCapabilities, GetServerInformation; the signals ActionInvoked and NotificationClosed).

Events go to stdout, one JSON object a line:
  {"event": "ready"}
  {"event": "notify", "id": N, "replaces": N, "app": s, "summary": s, "body": s, "actions": [s...]}
  {"event": "close", "id": N}
Commands come on stdin, one JSON object a line:
  {"cmd": "click", "id": N}     the user clicks the notification (ActionInvoked N "default")
  {"cmd": "dismiss", "id": N}   the user dismisses it (NotificationClosed N 2)
"""
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def emit(event):
    sys.stdout.write(json.dumps(event) + "\n")
    sys.stdout.flush()


class Server(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.next_id = 1
        self.shown = set()

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        nid = int(replaces) if int(replaces) in self.shown else self.next_id
        if nid == self.next_id:
            self.next_id += 1
        self.shown.add(nid)
        emit({"event": "notify", "id": nid, "replaces": int(replaces), "app": str(app), "summary": str(summary),
              "body": str(body), "actions": [str(a) for a in actions]})
        return dbus.UInt32(nid)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.shown.discard(int(nid))
        emit({"event": "close", "id": int(nid)})
        self.NotificationClosed(nid, dbus.UInt32(3))

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake-notification-server", "tests", "1", "1.2")

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, nid, action):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    server = Server(bus)
    loop = GLib.MainLoop()

    pending = [b""]

    def on_input(channel, condition):
        # Read the descriptor itself: a buffered readline() would hide a second line that came
        # with the first from the next watch.
        chunk = os.read(sys.stdin.fileno(), 65536)
        if not chunk:
            loop.quit()
            return False
        *lines, pending[0] = (pending[0] + chunk).split(b"\n")
        for line in lines:
            if line.strip():
                obey(json.loads(line))
        return True

    def obey(command):
        nid = dbus.UInt32(command["id"])
        if command["cmd"] == "click":
            server.ActionInvoked(nid, "default")
        elif command["cmd"] == "dismiss":
            server.shown.discard(int(nid))
            server.NotificationClosed(nid, dbus.UInt32(2))
        emit({"event": "done", "cmd": command["cmd"]})

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
    emit({"event": "ready", "name": str(name.get_name())})
    loop.run()


if __name__ == "__main__":
    main()
