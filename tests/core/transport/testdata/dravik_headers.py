#!/usr/bin/python3
# Wire bytes of the request protocol's fixed headers, built independently of the C++ code.
# Usage: dravik_headers.py CASE  (writes the bytes to standard output)
import struct
import sys


def request(code, version_or_user, platform, sub_type, p1, p2, p3, p4):
    return struct.pack('>4s4sIBBHIIII', b'Kemu', code, version_or_user, platform, sub_type, 0, p1, p2, p3, p4)


def reply_v1(code, content_length, result, platform):
    return struct.pack('>4s4sIIhBB', b'Kemu', code, 1, content_length, result, platform, 0)


def reply_v2(code, content_length, result, platform, extras):
    return reply_v1(code, content_length, result, platform) + struct.pack('>6I', *extras)


CASES = {
    'request_default': struct.pack('>4s28x', b'Kemu'),
    'request_download_container': request(b'dlFI', 0, ord('x'), ord('F'), 0x01020304, 7, 0, 0xA0B0C0D0),
    'request_download_all': request(b'dLAF', 0xFFFFFFFE, ord('l'), ord('D'), 3, 0, 0x80000001, 0),
    'reply_v1_file_info': reply_v1(b'gFIn', 5, -1, ord('x')),
    'reply_v1_busy': reply_v1(b'gFIn', 0, -5, ord('i')),
    'reply_v2_download': reply_v2(b'dlFI', 5, 0, ord('l'), (1, 2, 0xDEADBEEF, 0, 0, 0)),
    'reply_v2_missing_file': reply_v2(b'dLAF', 0, -1, ord('R'), (4711, 3, 0, 0, 0, 0)),
    'server_reply_status': struct.pack('>4s4s12I', b'Kemu', b'ssV2', 0, 0, 0, 1234, 2, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF),
}

sys.stdout.buffer.write(CASES[sys.argv[1]])
