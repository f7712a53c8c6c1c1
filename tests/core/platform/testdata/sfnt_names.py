#!/usr/bin/env python3
"""Prints name ids 1, 5, 8 and 9 of the first face of an sfnt font file as JSON: the
Windows Unicode US English record, else the Mac Roman one; missing ids are null. Reads the
table layout directly (OpenType 'name' table), independently of FreeType."""
import json
import struct
import sys


def main(path):
    data = open(path, "rb").read()
    tag = data[:4]
    offset = 0
    if tag == b"ttcf":
        offset = struct.unpack(">I", data[12:16])[0]
    num_tables = struct.unpack(">H", data[offset + 4:offset + 6])[0]
    name_offset = None
    for i in range(num_tables):
        rec = offset + 12 + 16 * i
        if data[rec:rec + 4] == b"name":
            name_offset = struct.unpack(">I", data[rec + 8:rec + 12])[0]
    result = {"1": None, "5": None, "8": None, "9": None}
    if name_offset is None:
        print(json.dumps(result))
        return
    _, count, strings = struct.unpack(">HHH", data[name_offset:name_offset + 6])
    mac = {}
    for i in range(count):
        rec = name_offset + 6 + 12 * i
        platform, encoding, language, name_id, length, off = struct.unpack(">HHHHHH", data[rec:rec + 12])
        key = str(name_id)
        if key not in result:
            continue
        raw = data[name_offset + strings + off:name_offset + strings + off + length]
        if platform == 3 and encoding in (1, 10) and language == 0x409:
            result[key] = raw.decode("utf-16-be")
        elif platform == 1 and encoding == 0 and language == 0 and key not in mac:
            mac[key] = raw.decode("latin-1")
    for key, value in mac.items():
        if result[key] is None:
            result[key] = value
    print(json.dumps(result))


if __name__ == "__main__":
    main(sys.argv[1])
