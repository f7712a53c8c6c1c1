#!/usr/bin/python3
"""Builds legacy big-endian record fixtures with struct, independently of the C++ code.

Usage: make_records.py NAME  -- writes the fixture's bytes to standard output.
"""
import struct
import sys


def u16be(text):
    return text.encode('utf-16-be')


def manifest_header(magic=b'HXum', records=0, restrictions=0, size=56, user=0x0000000500000007,
                    model=9, platform=ord('l')):
    head = struct.pack('>4s8I', magic, 1, platform, model, user & 0xFFFFFFFF, platform,
                       records, size, restrictions)
    head += struct.pack('>I', user >> 32) + b'\0' * 12 + magic
    assert len(head) == 56
    return head + b'\xee' * (size - 56)


def fixed_part(size, name_len, deps=0, magic=b'HXfs', revision=1001, fileset=77):
    return struct.pack('>4s11I4B2I4sI', magic, size, revision, 3, 1600000001, 1600000002, 1600000003,
                       1600000004, 0, 1, deps, 55, 2, 1, 3, 1, 1700000000, fileset, magic,
                       name_len)


def record_v1(name='Firefox'):
    n = u16be(name)
    size = 68 + len(n)
    return fixed_part(size, len(n)) + n


def record_v3(name='Chrome', revision_name='Chrome 120', trailer=True):
    n, rn = u16be(name), u16be(revision_name)
    deps = [(2001, 4, 88, 1), (2002, 5, 89, 0)]
    lists = b''.join(struct.pack('>II', r, v) for r, v, _, _ in deps)
    lists += b''.join(struct.pack('>Ib', f, s) for _, _, f, s in deps)
    if trailer:
        tail = struct.pack('>III', 12, 34, len(rn)) + rn
    else:
        tail = b''
    size = 68 + len(lists) + len(tail) + len(n)
    return fixed_part(size, len(n), deps=len(deps), revision=1002, fileset=78) + lists + tail + n


def restriction(bundle='com.example.app', revision=501):
    b = u16be(bundle)
    return struct.pack('>4s8I', b'HXre', 40 + len(b), revision, 2, 0, 66, 3, 44, 0)[:32] \
        + b'HXre' + struct.pack('>I', len(b)) + b


def access(owner=501, group=20, mode=0o644, extra=7):
    return struct.pack('>4I', owner, group, mode, extra)


def ace_bytes(tag=1, uid=501, uuid=bytes(range(16))):
    words = [0] * 31
    words[0], words[1], words[3], words[4], words[5], words[6] = tag, uid, 1, 1, 124, len(uuid)
    words[8], words[14] = 1, 1
    return struct.pack('>31I', *words) + struct.pack('>I', len(uuid)) + uuid


def file_record(name='Info.plist', descriptor=None, pad=0):
    n = u16be(name)
    d = ace_bytes() if descriptor is None else descriptor
    size = 116 + len(n) + len(d) + pad
    rec = struct.pack('>4s5I2Q4I', b'HXfs', size, 3001, 4001, 1500000000, 1500000100,
                      0x123456789A, 0x10, 0x54455854, 0x74747874, 0xCBF43926, 0)
    rec += access()
    rec += struct.pack('>4I6II', 0x8000, 0x11, 0, len(d), 1, 2, 3, 4, 5, 6, len(n))
    assert len(rec) == 116
    return rec + n + d + b'\0' * pad


def folder_record(name='Contents'):
    n = u16be(name)
    d = b''
    size = 84 + len(n) + len(d)
    rec = struct.pack('>4s5I', b'HXfs', size, 4001, 4000, 1500000000, 1500000100)
    rec += access(0, 80, 0o755, 0)
    rec += struct.pack('>4I6II', 0, 0x22, 0, len(d), 9, 8, 7, 6, 5, 4, len(n))
    assert len(rec) == 84
    return rec + n + d


def container():
    props = b'<plist/>'
    files = file_record()
    folders = folder_record()
    head = struct.pack('>10I', 1, 2, 3, 1002, 3, 0, 1, 1, 60 + len(props), 0) + b'HXcT'
    head += struct.pack('>4I', len(props), 78, 1, 0)
    assert len(head) == 60
    return head + props + files + folders


def filter_list(wide):
    entries = [(1, 0x100000002, 3), (4, 5, 6), (7, 0xFFFFFFFF, 8)]
    out = struct.pack('>I', len(entries))
    for a, i, b in entries:
        out += struct.pack('>IQI', a, i, b) if wide else struct.pack('>III', a, i & 0xFFFFFFFF, b)
    return out


def regdiff_header():
    return b'HXrD' + struct.pack('>4I', 1, 2, 3, 4) + b'ABCD' + struct.pack('>4I', 5, 6, 7, 8)


def regdiff_value(value_type, v2):
    return b'HXrD' + struct.pack('>4I', 1, 2, 3, value_type) + (b'HXrN' if v2 else b'\0\0\0\0') \
        + struct.pack('>2I', 9, 10)


def monitor_request(pad=b'\0\0\0'):
    return struct.pack('>4s4sIB', b'Kemu', b'HxEX', 0xA1A2A3A4, 0x5B) + pad \
        + struct.pack('>I4sII5I', 17, b'VERI', 0xC0C1C2C3, 1, 11, 12, 13, 14, 15)


def monitor_reply(pad=b'\0\0\0'):
    return struct.pack('>4s4sIIB', b'Kemu', b'HxMG', 0, 0, ord('l')) + pad \
        + struct.pack('>IIII5I', 300, 0, 0xC0C1C2C3, 1, 0, 0, 0, 0, 0)


def built_v3(magic, revision, version, times, portal, applink, lic, applink_type, critical, selected,
             reboot, fileset, deps, distance, association, revision_name, name):
    n, rn = u16be(name), u16be(revision_name)
    lists = b''.join(struct.pack('>II', r, v) for r, v, _, _ in deps)
    lists += b''.join(struct.pack('>Ib', f, s) for _, _, f, s in deps)
    size = 80 + 13 * len(deps) + len(n) + len(rn)
    fixed = struct.pack('>4s11I4B2I4sI', magic, size, revision, version, *times, 0, portal, len(deps),
                        applink, lic, applink_type, critical, selected, reboot, fileset, magic, len(n))
    return fixed + lists + struct.pack('>III', distance, association, len(rn)) + rn + n


def built_manifest(imaging=False):
    magic = b'HIfs' if imaging else b'HXfs'
    out = manifest_header(magic=b'HXIm' if imaging else b'HXum', records=2, restrictions=1,
                          user=0x0000000300000009, model=4)
    out += built_v3(magic, 1002, 3, (5, 6, 7, 8), 1, 55, 2, 1, 3, 1, 1700000000, 78,
                    [(2001, 4, 88, 1), (2002, 5, 89, 0)], 12, 34, 'Chrome 120', 'Chrome')
    out += built_v3(magic, 1003, 0, (0, 0, 0, 0), 0, 0, 0, 0, 0, 0, 0, 79, [], 0, 0, '', '')
    out += restriction('com.example.app', 501)
    return out


FIXTURES = {
    'manifest_header': lambda: manifest_header(),
    'manifest_header_long': lambda: manifest_header(size=64) + b'NEXT',
    'manifest_header_short_size': lambda: manifest_header(size=40)[:56] + b'NEXT',
    'imaging_header': lambda: manifest_header(magic=b'HXIm', records=1, restrictions=0),
    'manifest': lambda: manifest_header(records=2, restrictions=2) + record_v1() + record_v3()
        + restriction() + restriction('org.example.other', 502),
    'record_v1': record_v1,
    'record_v3': record_v3,
    'record_v3_no_trailer': lambda: record_v3(trailer=False),
    'manifest_restrictions_only': lambda: manifest_header(records=0, restrictions=2)
        + restriction() + restriction('org.example.other', 502),
    'container': container,
    'file_record': file_record,
    'file_record_padded': lambda: file_record(pad=6),
    'folder_record': folder_record,
    'ace': ace_bytes,
    'ace_null_array': lambda: ace_bytes()[:124] + b'\xff\xff\xff\xff',
    'regdiff_header': regdiff_header,
    'regdiff_key': lambda: b'HXrD' + struct.pack('>7I', 1, 2, 3, 4, 5, 6, 7),
    'regdiff_value_old': lambda: regdiff_value(22, False),
    'regdiff_value_v2': lambda: regdiff_value(22, True),
    'monitor_request': monitor_request,
    'monitor_request_dirty_pad': lambda: monitor_request(b'xyz'),
    'monitor_reply': monitor_reply,
    'monitor_reply_dirty_pad': lambda: monitor_reply(b'xyz'),
    'built_manifest': built_manifest,
    'built_imaging_manifest': lambda: built_manifest(True),
    'filter_wide': lambda: filter_list(True),
    'filter_narrow': lambda: filter_list(False),
}

if __name__ == '__main__':
    sys.stdout.buffer.write(FIXTURES[sys.argv[1]]())
