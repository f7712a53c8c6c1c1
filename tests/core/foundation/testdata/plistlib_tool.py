#!/usr/bin/python3
"""Writes and reads property lists with python's plistlib for the PListDocument tests.

  plistlib_tool.py write xml|binary PATH [--no-real-date]   the sample document
  plistlib_tool.py dump PATH                                 canonical JSON of a file
  plistlib_tool.py check PATH                                compares a file with the sample
  plistlib_tool.py generate DIR COUNT SEED                   random documents, XML and binary
  plistlib_tool.py compare DIR                               checks what the C++ side made of them

Canonical JSON tags the kinds JSON cannot tell apart: {"$int": "12"}, {"$real": 1.5},
{"$data": base64}, {"$date": "2024-05-01T12:30:00Z"} (".250" added for fractions of a second);
reals are their IEEE 754 bits in hex, {"$real": "3ff8000000000000"}, or {"$real": "nan"}.
"""
import base64
import datetime
import json
import math
import os
import plistlib
import random
import struct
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
        # The bits, so that neither side's number formatting (nor JSON's) hides a difference.
        return {"$real": "nan" if math.isnan(value) else struct.pack(">d", value).hex()}
    if isinstance(value, bytes):
        return {"$data": base64.b64encode(value).decode("ascii")}
    if isinstance(value, datetime.datetime):
        text = value.strftime("%Y-%m-%dT%H:%M:%S")
        if value.microsecond:
            text += ".%03d" % (value.microsecond // 1000)
        return {"$date": text + "Z"}
    if isinstance(value, dict):
        return {k: canonical(v) for k, v in value.items()}
    if isinstance(value, list):
        return [canonical(v) for v in value]
    return value


# Random documents for the differential test. Reals include the infinities and NaN, integers
# the edges of the signed and unsigned 64-bit ranges, dates (whole seconds in XML, milliseconds
# in binary, which keeps fractions) both sides of 2001 and 1970.
INTEGER_EDGES = [0, 1, -1, 127, 128, 255, 256, 65535, 65536, 2**31 - 1, 2**31, 2**32 - 1, 2**32,
                 2**63 - 1, 2**63, 2**64 - 1, -2**31, -2**63, -2**63 + 1]
REAL_EDGES = [0.0, -0.0, 1.5, -2e-3, 1e21, 1e-300, 5e-324, 1.7976931348623157e308,
              float("inf"), float("-inf"), float("nan"), 0.1, 100.0]
ALPHABET = "abcXYZ019 _-.&<>\"'\u00e9\u00fc\u00df\u65e5\u672c\u0416\U0001F600\t\n"


def random_text(rng, allow_empty=True):
    length = rng.randint(0 if allow_empty else 1, 12)
    return "".join(rng.choice(ALPHABET) for _ in range(length))


def random_date(rng, binary):
    seconds = rng.randint(-2_000_000_000, 4_000_000_000)
    millis = rng.randint(0, 999) if binary and rng.random() < 0.5 else 0
    return datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds, milliseconds=millis)


def random_value(rng, depth, binary):
    kinds = ["str", "int", "real", "bool", "data", "date"]
    if depth < 4:
        kinds += ["dict", "list"]
    kind = rng.choice(kinds)
    if kind == "str":
        return random_text(rng)
    if kind == "int":
        return rng.choice(INTEGER_EDGES) if rng.random() < 0.6 else rng.randint(-2**63, 2**64 - 1)
    if kind == "real":
        return rng.choice(REAL_EDGES) if rng.random() < 0.5 else rng.uniform(-1e6, 1e6)
    if kind == "bool":
        return rng.random() < 0.5
    if kind == "data":
        return bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 40)))
    if kind == "date":
        return random_date(rng, binary)
    if kind == "list":
        return [random_value(rng, depth + 1, binary) for _ in range(rng.randint(0, 6))]
    return random_dict(rng, depth + 1, binary)


def random_dict(rng, depth, binary):
    return {random_text(rng, allow_empty=False): random_value(rng, depth, binary)
            for _ in range(rng.randint(0, 8))}


def generate(folder, count, seed):
    rng = random.Random(seed)
    for i in range(count):
        for binary in (False, True):
            doc = random_dict(rng, 0, binary)
            name = "doc%03d.%s" % (i, "bin" if binary else "xml")
            with open(os.path.join(folder, name), "wb") as f:
                plistlib.dump(doc, f, fmt=plistlib.FMT_BINARY if binary else plistlib.FMT_XML,
                              sort_keys=True)


# The rules PListDocument keeps on purpose, applied to what plistlib read:
# - the binary reader leaves out dictionary entries whose value is an empty string or empty
#   data (its null rule); in arrays they stay;
# - the writer writes dates without fractions of a second.
def without_binary_nulls(value):
    if isinstance(value, dict):
        return {k: without_binary_nulls(v) for k, v in value.items() if v != "" and v != b""}
    if isinstance(value, list):
        return [without_binary_nulls(v) for v in value]
    return value


def whole_seconds(value):
    if isinstance(value, datetime.datetime):
        return value.replace(microsecond=0)
    if isinstance(value, dict):
        return {k: whole_seconds(v) for k, v in value.items()}
    if isinstance(value, list):
        return [whole_seconds(v) for v in value]
    return value


def first_difference(a, b, path="/"):
    if type(a) != type(b):
        return "%s: %r != %r" % (path, a, b)
    if isinstance(a, dict):
        for key in sorted(set(a) | set(b)):
            if key not in a or key not in b:
                return "%s%s: only on one side" % (path, key)
            found = first_difference(a[key], b[key], path + key + "/")
            if found:
                return found
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return "%s: %d items != %d items" % (path, len(a), len(b))
        for i, (x, y) in enumerate(zip(a, b)):
            found = first_difference(x, y, "%s%d/" % (path, i))
            if found:
                return found
        return None
    return None if a == b else "%s: %r != %r" % (path, a, b)


def compare(folder):
    failures = []
    names = sorted(n for n in os.listdir(folder) if n.endswith((".xml", ".bin")))
    for name in names:
        source = os.path.join(folder, name)
        with open(source, "rb") as f:
            expected = plistlib.load(f)
        if name.endswith(".bin"):
            expected = without_binary_nulls(expected)
        with open(source + ".ours.json") as f:
            ours = json.load(f)
        found = first_difference(canonical(expected), ours)
        if found:
            failures.append("%s read: %s" % (name, found))
        with open(source + ".saved.plist", "rb") as f:
            saved = plistlib.load(f)
        found = first_difference(canonical(whole_seconds(expected)), canonical(saved))
        if found:
            failures.append("%s saved: %s" % (name, found))
    for failure in failures:
        print(failure)
    print("compared %d documents, %d differences" % (len(names), len(failures)))
    return 1 if failures or not names else 0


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
    elif argv[1] == "generate":
        generate(argv[2], int(argv[3]), int(argv[4]))
    elif argv[1] == "compare":
        return compare(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
