"""Converts between binary and JSON with python3-protobuf's json_format, as the portal link writes it.

usage: pb_json.py to-json|to-binary FULL.TYPE.NAME  (input on stdin, output on stdout)
"""
import json
import sys

from google.protobuf import json_format, symbol_database

import halvex.hx_gpb.KioskProtocol_pb2  # noqa: F401  registers gpb_kiosk
import halvex.hx_gpb.HXClientMessages_pb2  # noqa: F401


def portal_json(message):
    # Only set fields, JSON names, enums by name, 64-bit integers as strings, no white space.
    return json_format.MessageToDict(message, including_default_value_fields=False,
                                     preserving_proto_field_name=False)


def run(to_dict):
    """to-json prints to_dict(message) as compact JSON; to-binary parses JSON strictly."""
    mode, type_name = sys.argv[1], sys.argv[2]
    cls = symbol_database.Default().GetSymbol(type_name)
    data = sys.stdin.buffer.read()
    message = cls()
    if mode == "to-json":
        message.MergeFromString(data)  # no required-field check
        sys.stdout.write(json.dumps(to_dict(message), separators=(",", ":"), ensure_ascii=False))
    elif mode == "to-binary":
        try:
            json_format.Parse(data.decode("utf-8"), message, ignore_unknown_fields=False)
        except json_format.ParseError as error:
            sys.stderr.write(str(error))
            return 2
        sys.stdout.buffer.write(message.SerializePartialToString())
    else:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(run(portal_json))
