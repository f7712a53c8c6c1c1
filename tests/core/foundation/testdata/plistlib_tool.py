#!/usr/bin/python3
"""Writes and reads property lists with python's plistlib for the PListDocument tests.

  plistlib_tool.py write xml|binary PATH [--no-real-date]   the sample document
  plistlib_tool.py dump PATH                                 canonical JSON of a file
  plistlib_tool.py check PATH                                compares a file with the sample

Canonical JSON tags the kinds JSON cannot tell apart: {"$int": "12"}, {"$real": 1.5},
{"$data": base64}, {"$date": "2024-05-01T12:30:00Z"}.
"""
import base64
import datetime
import json
import plistlib
import sys


def sample(with_real_date=True):
    doc = {
        "string": "plain text",
        "escaped": "A&B <tag> \"quoted\" 'single'",
        "unicode": "Gr\u00fc\u00dfe \u65e5\u672c \U0001F600",
        "spaces": "  padded  ",
        "multiline": "one\ntwo\n",
        "int_small": 7,
        "int_byte": 200,
        "int_two": 65535,
        "int_four": 4294967295,
        "int_eight": 9223372036854775807,
        "int_negative": -5,
        "int_min": -9223372036854775808,
        "zero": 0,
        "yes": True,
        "no": False,
        "data": bytes(range(256)),
        "small_data": b"\x01\x02",
        "list": ["x", 1, True, {"inner": "dict"}, [b"nested"]],
        "empty_list": [],
        "empty_dict": {},
        "nested": {"level1": {"level2": {"level3": "deep"}}},
        "shared_a": "same",
        "shared_b": "same",
        "entries": {"key%03d" % i: ("value %d" % i if i % 3 else i) for i in range(400)},
    }
    if with_real_date:
        doc["real"] = 1.5
        doc["real_negative"] = -0.002
        doc["real_large"] = 1e21
        doc["real_whole"] = 100.0
        doc["date"] = datetime.datetime(2024, 5, 1, 12, 30, 0)
    return doc


def canonical(value):
    if isinstance(value, bool):
        return value
    if isinstance(value, int):
        return {"$int": str(value)}
    if isinstance(value, float):
        return {"$real": value}
    if isinstance(value, bytes):
        return {"$data": base64.b64encode(value).decode("ascii")}
    if isinstance(value, datetime.datetime):
        return {"$date": value.strftime("%Y-%m-%dT%H:%M:%SZ")}
    if isinstance(value, dict):
        return {k: canonical(v) for k, v in value.items()}
    if isinstance(value, list):
        return [canonical(v) for v in value]
    return value


def main(argv):
    if argv[1] == "write":
        fmt = plistlib.FMT_XML if argv[2] == "xml" else plistlib.FMT_BINARY
        with open(argv[3], "wb") as f:
            plistlib.dump(sample("--no-real-date" not in argv), f, fmt=fmt, sort_keys=True)
    elif argv[1] == "dump":
        with open(argv[2], "rb") as f:
            print(json.dumps(canonical(plistlib.load(f)), sort_keys=True))
    elif argv[1] == "check":
        with open(argv[2], "rb") as f:
            loaded = plistlib.load(f)
        if loaded != sample():
            print(json.dumps(canonical(loaded), sort_keys=True))
            return 1
        print("equal")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
