"""Checks JSON of the portal link with python protobuf's json_format, strictly (unknown names refused).

usage: schema_json.py TYPE   (JSON on stdin; TYPE such as gpb_kiosk.MsgWrapper)
Prints MessageToDict of the parsed message (proto field names, 64-bit integers as text) and
exits 0, or prints the parser's error and exits 2.
"""
import json
import sys

from google.protobuf import json_format, symbol_database

import halvex.hx_gpb.KioskProtocol_pb2  # noqa: F401  registers gpb_kiosk

cls = symbol_database.Default().GetSymbol(sys.argv[1])
message = cls()
try:
    json_format.Parse(sys.stdin.buffer.read().decode("utf-8"), message, ignore_unknown_fields=False)
except json_format.ParseError as error:
    sys.stdout.write(str(error))
    sys.exit(2)
sys.stdout.write(json.dumps(json_format.MessageToDict(message, preserving_proto_field_name=True), sort_keys=True))
