#!/usr/bin/python3
"""The daemon's end of the portal link, scripted by a test over stdin and stdout.

Listens on 127.0.0.1 (a free port) and speaks the link's framing: a 4-byte big-endian length,
then that many bytes of the JSON form of one gpb_kiosk.MsgWrapper, read and written with
python protobuf's json_format (so every name and value is checked against the schema, not
against the portal's code). What the daemon writes is MessageToJson's form: indented, enums by
name, 64-bit integers as quoted text.

Events, one JSON object per line on stdout:
  {"event": "listening", "port": N}
  {"event": "connected"} / {"event": "disconnected"}
  {"event": "received", "text": payload, "msgType": ..., "message": MessageToDict with proto field
   names, "names": [[dotted path, "json" | "proto"]...], "missing": [required fields unset]}
  {"event": "received", "text": payload, "error": why json_format refused it}
  {"event": "done", "cmd": name} after each command
Commands, one JSON object per line on stdin:
  {"cmd": "send", "message": {...}, "chunks": [sizes]}  a MsgWrapper in JSON form, framed; the
       optional chunk sizes cut the frame (the rest goes last), each flushed on its own
  {"cmd": "send_raw", "hex": "...", "chunks": [...]}    bytes as given
  {"cmd": "answer", "msgType": "clientStatusReq", "reply": {...}}  answer every later message of
       that type with the reply; a body "requestId" of null is filled from the request's body
  {"cmd": "greet", "message": {...}}  send this MsgWrapper on every later connection right after
       accepting it, as the daemon sends its state first
  {"cmd": "drop"}   close the connection
  {"cmd": "sign_out", "idle_ms": N}  from now on the portal's account is not signed in on this
       computer, as the daemon sees it: a connection (the one open and every later one) is read
       no further than the portal's first frame, which is refused (nothing answers it; a refused
       install, reinstall or uninstall gets the greeting state back, those filesets carrying
       why), and then closed; one that sends nothing is closed after idle_ms (default 10000)
       With "keep_new": true only the connections opened before the sign-out are closed so;
       one opened while signed out is kept, its frames refused (unanswered, as above) but read
       on, as the daemon keeps a connection it took as one that may not act
  {"cmd": "sign_in"}  the account is signed in again: frames are answered as before
  {"cmd": "stop"}    the daemon stops: the connection closes and nothing listens on the port
  {"cmd": "start"}   the daemon starts again on the same port
Events of the signed-out account: {"event": "refused", "msgType": ...} before such a close, and
  {"event": "idle_closed"}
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
conn_lock = threading.Lock()
conn = None
answers = {}
greeting = None
signed_out = None   # the idle bound in seconds while the account is not signed in
keep_new = False    # connections opened while signed out are kept (their frames refused)
opened_signed_out = set()
REFUSED_WHY = "Your account is not signed in on this computer"
APP_REQUESTS = {"installReq": "installReq", "reinstallReq": "reinstallReq", "uninstallReq": "uninstallReq"}


def emit(event):
    with out_lock:
        sys.stdout.write(json.dumps(event, ensure_ascii=False) + "\n")
        sys.stdout.flush()


def names_of(value, descriptor, path, found):
    """Which form each key of the JSON object has: the field's JSON name or its own name."""
    if not isinstance(value, dict):
        return
    for key, item in value.items():
        field = None
        kind = None
        for candidate in descriptor.fields:
            if candidate.json_name == key:
                field, kind = candidate, "json"
                break
            if candidate.name == key:
                field, kind = candidate, "proto"
                break
        where = path + "." + key if path else key
        if field is None:
            found.append([where, "unknown"])
            continue
        # A field whose JSON name is its own name counts as written in JSON form.
        if field.json_name == field.name:
            kind = "json"
        found.append([where, kind])
        if field.type == FieldDescriptor.TYPE_MESSAGE and item is not None:
            items = item if field.label == FieldDescriptor.LABEL_REPEATED else [item]
            for element in items:
                names_of(element, field.message_type, where, found)


def frame(payload):
    return struct.pack(">I", len(payload)) + payload


def send_bytes(data, chunks):
    with conn_lock:
        c = conn
    if c is None:
        return False
    pieces = []
    rest = data
    for size in chunks or []:
        pieces.append(rest[:size])
        rest = rest[size:]
    pieces.append(rest)
    for piece in pieces:
        if piece:
            c.sendall(piece)
            if len(pieces) > 1:
                time.sleep(0.005)
    return True


def encode(message_dict):
    message = kiosk.MsgWrapper()
    json_format.ParseDict(message_dict, message, ignore_unknown_fields=False)
    return json_format.MessageToJson(message, indent=2).encode("utf-8")


def close_connection(c):
    global conn
    with conn_lock:
        if conn is c:
            conn = None
    try:
        c.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    c.close()


def refusal_state(document, msg_type):
    """The greeting state with the asked filesets carrying why, as the daemon answers a refused
    install, reinstall or uninstall; None when it names none of them."""
    if greeting is None or "controllerState" not in greeting:
        return None
    body = next((v for k, v in document.items() if k != "msgType" and isinstance(v, dict)), {})
    # The request's "filesets" is the list of filesets asked for (repeated KioskFileset).
    listed = body.get("filesets", [])
    if isinstance(listed, dict):
        listed = listed.get("filesets", [])
    asked = {str(f.get("filesetRevisionId", f.get("fileset_revision_id"))) for f in listed}
    answer = json.loads(json.dumps(greeting))
    named = False
    for fileset in answer["controllerState"].get("fileset", []):
        if str(fileset.get("filesetRevisionId")) in asked:
            fileset["errorMessage"] = REFUSED_WHY
            named = True
    return answer if named else None


def handle_payload(payload, c=None):
    """Handles one frame; False when the connection is to be read no further."""
    text = payload.decode("utf-8", errors="replace")
    event = {"event": "received", "text": text}
    try:
        document = json.loads(payload.decode("utf-8"))
        message = kiosk.MsgWrapper()
        json_format.Parse(payload.decode("utf-8"), message, ignore_unknown_fields=False)
    except Exception as error:  # noqa: BLE001 - reported to the test
        event["error"] = "%s: %s" % (type(error).__name__, error)
        emit(event)
        return True
    found = []
    names_of(document, kiosk.MsgWrapper.DESCRIPTOR, "", found)
    event["msgType"] = kiosk.MsgType.Name(message.msgType)
    event["message"] = json_format.MessageToDict(message, preserving_proto_field_name=True)
    event["names"] = found
    event["missing"] = message.FindInitializationErrors()
    emit(event)
    if signed_out is not None and c is not None:
        if event["msgType"] in APP_REQUESTS:
            answer = refusal_state(document, event["msgType"])
            if answer is not None:
                send_bytes(frame(encode(answer)), None)
        emit({"event": "refused", "msgType": event["msgType"]})
        if keep_new and c in opened_signed_out:
            return True
        close_connection(c)
        return False
    reply = answers.get(event["msgType"])
    if reply is not None:
        reply = json.loads(json.dumps(reply))
        request_body = next((v for k, v in document.items() if k != "msgType" and isinstance(v, dict)), {})
        for key, body in reply.items():
            if isinstance(body, dict) and "requestId" in body and body["requestId"] is None:
                body["requestId"] = request_body.get("requestId", 0)
        send_bytes(frame(encode(reply)), None)
    return True


def reader(c):
    buffer = b""
    heard = [False]
    if signed_out is not None:
        def idle():
            if not heard[0] and signed_out is not None:
                emit({"event": "idle_closed"})
                close_connection(c)
        timer = threading.Timer(signed_out, idle)
        timer.daemon = True
        timer.start()
    reading = True
    while reading:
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
            heard[0] = True
            if not handle_payload(payload, c):
                reading = False
                break
    global conn
    with conn_lock:
        if conn is c:
            conn = None
    emit({"event": "disconnected"})


def acceptor(server):
    global conn
    while True:
        try:
            c, _ = server.accept()
        except OSError:
            return
        c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with conn_lock:
            conn = c
            if signed_out is not None:
                opened_signed_out.add(c)
        if greeting is not None:
            c.sendall(frame(encode(greeting)))
        emit({"event": "connected"})
        threading.Thread(target=reader, args=(c,), daemon=True).start()


def listen(port):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(4)
    threading.Thread(target=acceptor, args=(server,), daemon=True).start()
    return server


def main():
    global conn, greeting, signed_out, keep_new
    server = listen(0)
    port = server.getsockname()[1]
    emit({"event": "listening", "port": port})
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
            elif name == "send_raw":
                result["sent"] = send_bytes(bytes.fromhex(command["hex"]), command.get("chunks"))
            elif name == "answer":
                answers[command["msgType"]] = command["reply"]
            elif name == "greet":
                greeting = command["message"]
            elif name == "sign_out":
                signed_out = command.get("idle_ms", 10000) / 1000.0
                keep_new = bool(command.get("keep_new", False))
            elif name == "sign_in":
                signed_out = None
                with conn_lock:
                    opened_signed_out.clear()
            elif name == "stop":
                if server is not None:
                    server.shutdown(socket.SHUT_RDWR)
                    server.close()
                    server = None
                with conn_lock:
                    c = conn
                if c is not None:
                    close_connection(c)
            elif name == "start":
                if server is None:
                    server = listen(port)
            elif name == "drop":
                with conn_lock:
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
    if server is not None:
        server.close()
    os._exit(0)


if __name__ == "__main__":
    main()
