#!/usr/bin/python3
"""The portal's end of the portal link, scripted by a test over stdin and stdout.

    fake-kiosk-portal.py PORT

Connects to 127.0.0.1:PORT (trying again for up to 10 s while nothing listens there) and speaks
the link's framing from its byte layout: a 4-byte big-endian length, then that many bytes of the
JSON form of one gpb_kiosk.MsgWrapper, read and written with python protobuf's json_format, so
every name and value the daemon writes is checked against the schema, not against the daemon's
code. What this side writes is MessageToJson's form (indented, JSON names, enums by name).

Events, one JSON object per line on stdout:
  {"event": "connected", "port": local port} / {"event": "connect_failed", "error": why}
  {"event": "received", "text": payload, "msgType": name, "message": MessageToDict with JSON
   names, "names": [[dotted path, "json" | "proto" | "unknown"]...], "missing": [required fields
   unset]}
  {"event": "received", "text": payload, "error": why json_format refused it}
  {"event": "disconnected"}
  {"event": "done", "cmd": name, ...} after each command
Commands, one JSON object per line on stdin:
  {"cmd": "send", "message": {...}, "chunks": [sizes]}  a MsgWrapper in JSON form (either field
       name form), framed; the optional chunk sizes cut the frame (the rest goes last), each
       sent on its own after a short pause
  {"cmd": "send_text", "text": "...", "chunks": [...]}  any text, framed as it is
  {"cmd": "send_raw", "hex": "...", "chunks": [...]}    bytes as given
  {"cmd": "close"}  close the connection
  {"cmd": "quit"}
"""
import json
import os
import socket
import struct
import sys
import threading
import time

from google.protobuf import json_format
from google.protobuf.descriptor import FieldDescriptor

import halvex.hx_gpb.KioskProtocol_pb2 as kiosk

out_lock = threading.Lock()
conn = None


def emit(event):
    with out_lock:
        sys.stdout.write(json.dumps(event, ensure_ascii=False) + "\n")
        sys.stdout.flush()


def names_of(value, descriptor, path, found):
    """Which form each key of the JSON object has: the field's JSON name, its own name, or none."""
    if not isinstance(value, dict):
        return
    for key, item in value.items():
        field = None
        kind = "unknown"
        for candidate in descriptor.fields:
            if candidate.json_name == key:
                field, kind = candidate, "json"
                break
            if candidate.name == key:
                field, kind = candidate, "proto"
                break
        where = path + "." + key if path else key
        found.append([where, kind])
        if field is not None and field.type == FieldDescriptor.TYPE_MESSAGE and item is not None:
            items = item if field.label == FieldDescriptor.LABEL_REPEATED else [item]
            for element in items:
                names_of(element, field.message_type, where, found)


def frame(payload):
    return struct.pack(">I", len(payload)) + payload


def send_bytes(data, chunks):
    if conn is None:
        return False
    pieces = []
    rest = data
    for size in chunks or []:
        pieces.append(rest[:size])
        rest = rest[size:]
    pieces.append(rest)
    for piece in pieces:
        if piece:
            conn.sendall(piece)
            if len(pieces) > 1:
                time.sleep(0.01)
    return True


def encode(message_dict):
    message = kiosk.MsgWrapper()
    json_format.ParseDict(message_dict, message, ignore_unknown_fields=False)
    return json_format.MessageToJson(message, indent=2).encode("utf-8")


def handle_payload(payload):
    text = payload.decode("utf-8", errors="replace")
    event = {"event": "received", "text": text}
    try:
        document = json.loads(payload.decode("utf-8"))
        message = kiosk.MsgWrapper()
        json_format.Parse(payload.decode("utf-8"), message, ignore_unknown_fields=False)
    except Exception as error:  # noqa: BLE001 - reported to the test
        event["error"] = "%s: %s" % (type(error).__name__, error)
        emit(event)
        return
    found = []
    names_of(document, kiosk.MsgWrapper.DESCRIPTOR, "", found)
    event["msgType"] = kiosk.MsgType.Name(message.msgType)
    event["message"] = json_format.MessageToDict(message)
    event["names"] = found
    event["missing"] = message.FindInitializationErrors()
    emit(event)


def reader(c):
    buffer = b""
    while True:
        try:
            data = c.recv(65536)
        except OSError:
            data = b""
        if not data:
            break
        buffer += data
        while len(buffer) >= 4:
            (size,) = struct.unpack(">I", buffer[:4])
            if len(buffer) < 4 + size:
                break
            payload, buffer = buffer[4:4 + size], buffer[4 + size:]
            handle_payload(payload)
    emit({"event": "disconnected"})


def connect(port):
    deadline = time.monotonic() + 10
    while True:
        c = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            c.connect(("127.0.0.1", port))
            c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            return c
        except OSError as error:
            c.close()
            if time.monotonic() > deadline:
                raise error
            time.sleep(0.05)


def main():
    global conn
    try:
        conn = connect(int(sys.argv[1]))
    except Exception as error:  # noqa: BLE001 - reported to the test
        emit({"event": "connect_failed", "error": "%s: %s" % (type(error).__name__, error)})
        conn = None
    if conn is not None:
        emit({"event": "connected", "port": conn.getsockname()[1]})
        threading.Thread(target=reader, args=(conn,), daemon=True).start()
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        command = json.loads(line)
        name = command.get("cmd")
        result = {"event": "done", "cmd": name}
        try:
            if name == "send":
                result["sent"] = send_bytes(frame(encode(command["message"])), command.get("chunks"))
            elif name == "send_text":
                result["sent"] = send_bytes(frame(command["text"].encode("utf-8")), command.get("chunks"))
            elif name == "send_raw":
                result["sent"] = send_bytes(bytes.fromhex(command["hex"]), command.get("chunks"))
            elif name == "close":
                c, conn = conn, None
                if c is not None:
                    c.shutdown(socket.SHUT_RDWR)
                    c.close()
            elif name == "quit":
                emit(result)
                break
        except Exception as error:  # noqa: BLE001 - reported to the test
            result["error"] = "%s: %s" % (type(error).__name__, error)
        emit(result)
    os._exit(0)


if __name__ == "__main__":
    main()
