#!/usr/bin/python3
"""Prints "<crc32 decimal> <md5 hex>" of a file, read in 1 MiB steps.

Usage: checksums.py PATH [MAX_BYTES]
"""
import hashlib
import sys
import zlib

path = sys.argv[1]
left = int(sys.argv[2]) if len(sys.argv) > 2 else None
crc, md5 = 0, hashlib.md5()
with open(path, 'rb') as f:
    while left is None or left > 0:
        chunk = f.read(1 << 20 if left is None else min(1 << 20, left))
        if not chunk:
            break
        crc = zlib.crc32(chunk, crc)
        md5.update(chunk)
        if left is not None:
            left -= len(chunk)
print(crc, md5.hexdigest())
