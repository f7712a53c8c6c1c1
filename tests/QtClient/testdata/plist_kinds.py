#!/usr/bin/python3
"""Prints a property list file as JSON: {key: [kind, value]} with kind one of
"string", "integer", "boolean", "real", "data", "date", read by python's plistlib.

  plist_kinds.py PATH
"""
import base64
import datetime
import json
import plistlib
import sys

with open(sys.argv[1], "rb") as f:
    doc = plistlib.load(f)
out = {}
for key, value in doc.items():
    if isinstance(value, bool):
        out[key] = ["boolean", value]
    elif isinstance(value, int):
        out[key] = ["integer", value]
    elif isinstance(value, float):
        out[key] = ["real", value]
    elif isinstance(value, str):
        out[key] = ["string", value]
    elif isinstance(value, bytes):
        out[key] = ["data", base64.b64encode(value).decode()]
    elif isinstance(value, datetime.datetime):
        out[key] = ["date", value.isoformat()]
    else:
        out[key] = [type(value).__name__, repr(value)]
json.dump(out, sys.stdout, sort_keys=True)
