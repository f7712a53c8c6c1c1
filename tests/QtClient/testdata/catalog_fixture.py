#!/usr/bin/env python3
"""Writes catalog files byte by byte from the file's layout (big-endian records), for the
catalog tests: independent of the daemon's own writer.

usage: catalog_fixture.py KIND OUT   with KIND one of: empty, golden, status, legacy-dependency,
                                      bad-type, container-office (a fileset container file)
"""
import struct
import sys

def header(model=0, uid=0, reserved_word=0, inv=0, work=0, deferred=0, failed=0, size=80):
    return struct.pack('>4sIiIIIIIIIIII24s4s', b'HXCH', size, model, uid & 0xffffffff, 0, reserved_word,
                       inv, 52, work, 56, deferred, failed, uid >> 32, b'\0' * 24, b'HXCH')

def inventory(rev, version, active, status, status_time, reboot, fsid):
    return struct.pack('>4sIIIB3siIII12s4s', b'HXiH', 52, rev, version, active, b'\0' * 3, status, status_time,
                       reboot, fsid, b'\0' * 12, b'HXiH')

def work(time, rev, version, kind, reboot, deps, fsid, slot, assoc):
    out = struct.pack('>4sIIIIH2sIIIII8s4s', b'HXAL', 56, time, rev, version, kind, b'\0\0', reboot, len(deps), fsid,
                      len(slot), assoc, b'\0' * 8, b'HXAL')
    for d in deps:
        out += struct.pack('>III', *d)
    return out + slot

def qstring(text):
    data = text.encode('utf-16-be')
    return struct.pack('>I', len(data)) + data

def imaging(paths):
    out = struct.pack('>I', len(paths))
    for key in sorted(paths):
        out += struct.pack('>I', key) + qstring(paths[key])
    return out

def su(ids):
    return struct.pack('>I', len(ids)) + b''.join(struct.pack('>I', i) for i in ids)

SLOT = (b'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260105T090000\r\nDTEND:20260105T170000\r\n'
        b'END:VEVENT\r\nEND:VCALENDAR\r\n')

def golden():
    # Every stored field with a distinct value; the work list already in its sorted order,
    # so a save of what was read gives these bytes back.
    return (header(model=77, uid=(0x12 << 32) | 0x3456789A, reserved_word=5, inv=3, work=3, deferred=1, failed=1)
            + inventory(34, 3, 1, 4, 1700000001, 1700900000, 12)
            + inventory(35, 1, 0, 5, 1700000002, 0, 13)
            + inventory(36, 2, 1, 8, 1700000003, 0, 14)
            + inventory(40, 7, 0, 2, 1700000004, 0, 20)
            + work(0, 36, 2, 0, 0, [], 14, b'', 0)
            + work(1700000100, 40, 7, 1, 0, [], 20, b'', 902)
            + work(1700000100, 34, 3, 2, 1700900000, [(5, 2, 50), (6, 1, 60)], 12, SLOT, 901)
            + imaging({198: 'C:\\Images\\w\u00e9'})
            + su([36])
            + inventory(50, 9, 0, 97, 1700000005, 0, 30))

def status():
    # Names are not stored: revision 34 has a container file made by the test.
    return (header(model=12, uid=4242, inv=2, work=3, failed=1)
            + inventory(34, 3, 1, 4, 1700000001, 0, 12)
            + inventory(35, 1, 0, 8, 1700000002, 0, 13)
            + work(0, 35, 1, 0, 0, [], 13, b'', 0)
            + work(1767261600, 34, 3, 5, 0, [(5, 2, 50), (6, 1, 60)], 12, b'', 0)
            + work(1767261600, 77, 4, 1, 0, [], 70, b'', 0)
            + imaging({}) + su([])
            + inventory(35, 1, 0, 97, 1700000002, 0, 13))

def legacy_dependency():
    # An earlier writer stored 8 bytes per dependency.
    first = struct.pack('>4sIIIIH2sIIIII8s4s', b'HXAL', 56, 10, 4, 1, 1, b'\0\0', 0, 1, 40, 0, 0, b'\0' * 8, b'HXAL')
    first += struct.pack('>II', 5, 2)
    return header(work=2) + first + work(20, 8, 1, 2, 0, [], 80, b'', 0) + imaging({}) + su([])

def bad_type():
    return (header(work=3) + work(10, 4, 1, 1, 0, [], 40, b'', 0) + work(10, 5, 1, 9, 0, [(1, 1, 1)], 50, b'xy', 0)
            + work(10, 6, 1, 0xffff, 0, [], 60, b'', 0) + imaging({}) + su([]))

def container_office():
    # A container file header (60 bytes) and its properties, for revision 34 version 3.
    properties = (b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>'
                  b'<key>name</key><string>Office</string></dict></plist>\n')
    head = struct.pack('>IIIIIIIIII4sIIII', 0, 0, 0, 34, 3, 0, 0, 0, 60 + len(properties), 0, b'\0' * 4,
                       len(properties), 12, 0, 0)
    return head + properties

KINDS = {
    'container-office': container_office,
    'empty': lambda: header() + imaging({}) + su([]),
    'golden': golden,
    'status': status,
    'legacy-dependency': legacy_dependency,
    'bad-type': bad_type,
}

if __name__ == '__main__':
    with open(sys.argv[2], 'wb') as out:
        out.write(KINDS[sys.argv[1]]())
