"""Writes a property list with plistlib, as macOS's own tools write them.

usage: make_plist.py xml|binary PATH   (the top-level value as JSON on stdin)
"""
import json
import plistlib
import sys

value = json.loads(sys.stdin.read())
form = plistlib.FMT_BINARY if sys.argv[1] == "binary" else plistlib.FMT_XML
with open(sys.argv[2], "wb") as f:
    plistlib.dump(value, f, fmt=form)
