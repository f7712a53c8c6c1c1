#!/usr/bin/python3
"""A stand-in for avahi-daemon on a private bus, for the daemon's DNS-SD tests.

    fake-avahi.py BUS_ADDRESS [--host-name NAME] [--taken NAME ...]

Owns org.freedesktop.Avahi with the server object's calls that Avahi's client library makes
(API version, state, host and domain name, EntryGroupNew, ServiceResolverNew), entry groups
(AddService, Commit, Reset, Free, GetState, IsEmpty, StateChanged) and service resolvers (Found
for a service published here, else Failure). A service name given with --taken is refused with
Avahi's collision error, as when another host holds it. Like avahi-daemon, it sends the
signals of an entry group or resolver to the client that made it alone. Prints "ready" once
the name is owned, then one JSON line for each call it gets: {"call": NAME, ...arguments}.
"""
import argparse
import json
import sys

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.Avahi"
SERVER = "org.freedesktop.Avahi.Server"
GROUP = "org.freedesktop.Avahi.EntryGroup"
RESOLVER = "org.freedesktop.Avahi.ServiceResolver"
API_VERSION = 0x0203
SERVER_RUNNING = 2
GROUP_UNCOMMITED, GROUP_REGISTERING, GROUP_ESTABLISHED = 0, 1, 2

published = {}  # (name, type) -> port


def report(call, **arguments):
    print(json.dumps({"call": call, **arguments}), flush=True)


def signal_to(bus, owner, path, interface, member, signature, *arguments):
    message = dbus.lowlevel.SignalMessage(path, interface, member)
    message.set_destination(owner)
    message.append(signature=signature, *arguments)
    bus.send_message(message)


class EntryGroup(dbus.service.Object):
    def __init__(self, bus, path, owner, taken):
        super().__init__(bus, path)
        self.bus = bus
        self.path = path
        self.owner = owner
        self.taken = taken
        self.services = []
        self.state = GROUP_UNCOMMITED

    @dbus.service.method(GROUP, in_signature="iiussssqaay", out_signature="")
    def AddService(self, interface, protocol, flags, name, type_, domain, host, port, txt):
        report("AddService", name=str(name), type=str(type_), domain=str(domain), host=str(host), port=int(port))
        if str(name) in self.taken:
            raise dbus.exceptions.DBusException("Local name collision", name="org.freedesktop.Avahi.CollisionError")
        self.services.append((str(name), str(type_), int(port)))

    @dbus.service.method(GROUP, in_signature="", out_signature="")
    def Commit(self):
        report("Commit")
        self.state = GROUP_REGISTERING
        GLib.idle_add(self.establish)

    def establish(self):
        self.StateChanged(GROUP_REGISTERING, "")
        for name, type_, port in self.services:
            published[(name, type_)] = port
        self.state = GROUP_ESTABLISHED
        self.StateChanged(GROUP_ESTABLISHED, "")
        return False

    @dbus.service.method(GROUP, in_signature="", out_signature="")
    def Reset(self):
        report("Reset")
        self.services = []
        self.state = GROUP_UNCOMMITED

    @dbus.service.method(GROUP, in_signature="", out_signature="")
    def Free(self):
        report("Free")
        for name, type_, _ in self.services:
            published.pop((name, type_), None)
        self.remove_from_connection()

    @dbus.service.method(GROUP, in_signature="", out_signature="i")
    def GetState(self):
        return self.state

    @dbus.service.method(GROUP, in_signature="", out_signature="b")
    def IsEmpty(self):
        return not self.services

    def StateChanged(self, state, error):
        signal_to(self.bus, self.owner, self.path, GROUP, "StateChanged", "is", state, error)


class ServiceResolver(dbus.service.Object):
    def __init__(self, bus, path, owner, host_name, name, type_, domain):
        super().__init__(bus, path)
        self.bus = bus
        self.path = path
        self.owner = owner
        self.host_name = host_name
        GLib.idle_add(self.answer, name, type_, domain)

    def answer(self, name, type_, domain):
        port = published.get((name, type_))
        if port is None:
            self.Failure("Timeout reached")
        else:
            txt = dbus.Array([dbus.ByteArray(b"path=/status")], signature="ay")
            self.Found(-1, 0, name, type_, domain or "local", self.host_name, 0, "127.0.0.1", port, txt, 0)
        return False

    @dbus.service.method(RESOLVER, in_signature="", out_signature="")
    def Free(self):
        report("ResolverFree")
        self.remove_from_connection()

    def Found(self, *arguments):
        signal_to(self.bus, self.owner, self.path, RESOLVER, "Found", "iissssisqaayu", *arguments)

    def Failure(self, error):
        signal_to(self.bus, self.owner, self.path, RESOLVER, "Failure", "s", error)


class Server(dbus.service.Object):
    def __init__(self, bus, host_name, taken):
        super().__init__(bus, "/")
        self.bus = bus
        self.host_name = host_name
        self.taken = taken
        self.objects = 0

    @dbus.service.method(SERVER, in_signature="", out_signature="u")
    def GetAPIVersion(self):
        return API_VERSION

    @dbus.service.method(SERVER, in_signature="", out_signature="s")
    def GetVersionString(self):
        return "avahi 0.8"

    @dbus.service.method(SERVER, in_signature="", out_signature="i")
    def GetState(self):
        return SERVER_RUNNING

    @dbus.service.method(SERVER, in_signature="", out_signature="s")
    def GetHostName(self):
        return self.host_name

    @dbus.service.method(SERVER, in_signature="", out_signature="s")
    def GetHostNameFqdn(self):
        return self.host_name + ".local"

    @dbus.service.method(SERVER, in_signature="", out_signature="s")
    def GetDomainName(self):
        return "local"

    @dbus.service.method(SERVER, in_signature="", out_signature="u")
    def GetLocalServiceCookie(self):
        return 4242

    @dbus.service.method(SERVER, in_signature="", out_signature="o", sender_keyword="sender")
    def EntryGroupNew(self, sender=None):
        self.objects += 1
        path = "/Client1/EntryGroup%d" % self.objects
        report("EntryGroupNew")
        EntryGroup(self.bus, path, sender, self.taken)
        return dbus.ObjectPath(path)

    @dbus.service.method(SERVER, in_signature="iisssiu", out_signature="o", sender_keyword="sender")
    def ServiceResolverNew(self, interface, protocol, name, type_, domain, aprotocol, flags, sender=None):
        self.objects += 1
        path = "/Client1/ServiceResolver%d" % self.objects
        report("ServiceResolverNew", name=str(name), type=str(type_), domain=str(domain))
        ServiceResolver(self.bus, path, sender, self.host_name, str(name), str(type_), str(domain))
        return dbus.ObjectPath(path)

    @dbus.service.signal(SERVER, signature="is")
    def StateChanged(self, state, error):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("address")
    parser.add_argument("--host-name", default="fake-host")
    parser.add_argument("--taken", action="append", default=[])
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(args.address)
    server = Server(bus, args.host_name, set(args.taken))
    name = dbus.service.BusName(SERVICE, bus)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    # Ends with the test: standard input closed.
    GLib.io_add_watch(sys.stdin, GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit() or False)
    loop.run()
    del name, server


if __name__ == "__main__":
    main()
