#!/usr/bin/python3
"""A stand-in for systemd-logind on a private bus, for the runner's session-switch tests.

    fake-logind.py BUS_ADDRESS

Owns org.freedesktop.login1 with the manager's GetSessionByPID and GetSession (every process
belongs to session "c1") and that session's "Active" property. Prints "ready" once the name is
owned, then reads commands from standard input, one a line:
    active true|false       sets Active and announces it in PropertiesChanged
    invalidate true|false   sets Active and announces only that it changed (no value)
    other                   a PropertiesChanged of another interface
"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.login1"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
PROPERTIES = "org.freedesktop.DBus.Properties"
SESSION_PATH = "/org/freedesktop/login1/session/c1"


class Manager(dbus.service.Object):
    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        if session_id != "c1":
            raise dbus.exceptions.DBusException("No session '%s' known" % session_id,
                                                name="org.freedesktop.login1.NoSuchSession")
        return dbus.ObjectPath(SESSION_PATH)


class Session(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.active = True

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == SESSION and name == "Active":
            return dbus.Boolean(self.active)
        raise dbus.exceptions.DBusException("Unknown property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {"Active": dbus.Boolean(self.active)} if interface == SESSION else {}

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    name = dbus.service.BusName(SERVICE, bus)
    Manager(bus, "/org/freedesktop/login1")
    session = Session(bus, SESSION_PATH)
    loop = GLib.MainLoop()

    pending = [b""]

    def command(source, condition):
        # Read the descriptor itself: a buffered readline() would hide a second line that came
        # with the first from the next watch.
        chunk = os.read(sys.stdin.fileno(), 65536)
        if not chunk:
            loop.quit()
            return False
        *lines, pending[0] = (pending[0] + chunk).split(b"\n")
        for line in lines:
            obey(line.decode())
        return True

    def obey(line):
        words = line.split()
        if len(words) == 2 and words[0] in ("active", "invalidate"):
            session.active = words[1] == "true"
            if words[0] == "active":
                session.PropertiesChanged(SESSION, {"Active": dbus.Boolean(session.active)}, dbus.Array([], "s"))
            else:
                session.PropertiesChanged(SESSION, dbus.Dictionary({}, "sv"), ["Active"])
        elif words == ["other"]:
            session.PropertiesChanged("org.example.Other", {"Active": dbus.Boolean(False)}, dbus.Array([], "s"))
        print("done", flush=True)

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
