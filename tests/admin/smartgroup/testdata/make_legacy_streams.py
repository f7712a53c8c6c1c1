#!/usr/bin/env python3
"""Writes the legacy smart-group rule streams used by the tests (Qt data stream version 7,
big-endian), byte by byte from the stream layout: a leading byte, then rule records.
Run from this folder; the outputs are committed."""
import struct


def qstring(text):
    if text is None:
        return struct.pack(">I", 0xFFFFFFFF)
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


# Qt 4 variant forms: type number, then the value (no null flag in stream version 7).
def v_invalid():
    return struct.pack(">I", 0) + qstring("")


def v_int(n):
    return struct.pack(">Ii", 2, n)


def v_uint(n):
    return struct.pack(">II", 3, n)


def v_bool(b):
    return struct.pack(">Ib", 1, 1 if b else 0)


def v_string(text):
    return struct.pack(">I", 10) + qstring(text)


def v_stringlist(texts):
    return struct.pack(">II", 11, len(texts)) + b"".join(qstring(t) for t in texts)


def v_list(values):
    return struct.pack(">II", 9, len(values)) + b"".join(values)


def v_map(pairs):
    return struct.pack(">II", 8, len(pairs)) + b"".join(qstring(k) + v for k, v in pairs)


def expression(field, data_type, value, operator):
    return qstring("ExpressionRule") + struct.pack(">HH", field, data_type) + value + struct.pack(">I", operator)


def logical(children, operator, count=None):
    n = len(children) if count is None else count
    return qstring("LogicalRule") + struct.pack(">I", n) + b"".join(children) + struct.pack(">I", operator)


def stream(rule):
    return b"\x00" + rule


FILES = {
    # "all" with one "client name begins with lab" rule
    "legacy_one_child.bin": stream(logical([expression(0, 0, v_string("lab"), 3)], 1)),
    # "any" of an iOS device rule and a nested "all" holding an LDAP user rule (non-recursive)
    "legacy_nested.bin": stream(
        logical(
            [
                expression(8, 4, v_int(4), 1),
                logical([expression(5, 3, v_string("cn=staff,ou=groups"), 0)], 1),
            ],
            0,
        )
    ),
    # values of several variant types, taken as they are
    "legacy_values.bin": stream(
        logical(
            [
                expression(0, 0, v_stringlist(["a", "b"]), 0),
                expression(2, 4, v_uint(87), 1),
                expression(9, 5, v_map([("name", v_string("Macs")), ("limit", v_int(5))]), 0),
                expression(1, 0, v_list([v_int(1), v_bool(True), v_string("x")]), 10),
                expression(4, 1, v_invalid(), 2),
            ],
            1,
        )
    ),
}

if __name__ == "__main__":
    for name, data in FILES.items():
        with open(name, "wb") as f:
            f.write(data)
