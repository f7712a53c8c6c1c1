"""A stand-in for the management server (or a relay) on the binary request protocol over TLS.

Written from the protocol's byte layouts with the standard library and the python protobuf
classes generated from hx_gpb; it shares no code with the client.

    fake_management_server.py STATE_DIR PORT CERT KEY [--client-ca FILE] [--name NAME]

Every connection: TLS handshake (a client certificate is asked for when --client-ca is given
and its common name recorded), the 32-byte request header, the request's payload, then the
answer of the handler registered for the request code (HANDLERS) in the mode that
STATE_DIR/behaviour.json asks for, read afresh for every connection:

  {"mode": MODE,                  for every connection, or
   "sequence": [MODE, ...],       one per request in turn, the last one repeated,
   "modes": {"CODE": MODE},       by request code (after the header is read); "CODE:T" (e.g.
                                  "dlFI:F", a revision's container) names one sub-type of a code,
   "replies": {"CODE": REPLY},    what the default handlers answer,
   "request_types": {"CODE": "gpb_server.Type"},  how to decode a request payload for the log,
   "busy_result": n,              the result of a busy answer (default -5)
   "max_kbps": n,                 every answer sent at most n KiB/s
   "close_after_reply": bool}     close as soon as the answer is out (default: wait for the
                                  client to close first)

MODE: "answer" (default), "refuse" (the TCP connection is closed at once, no handshake),
"stall_handshake" (accepted, never a TLS byte), "stall" (the request is read, nothing
answered, the connection held), "close" (the request is read, the connection closed without
an answer), "close_mid_reply" (half of the answer, then closed), "busy" (a reply header with
the busy result and no content).

REPLY: {"type": "gpb_server.Type", "json": {...}} a message built from its JSON form, or
{"hex": "..."} exact bytes; "format" says how it goes out: "framed" (a big-endian u32 length,
then the bytes: the default), "header" (a reply header whose content length is the byte count,
then the bytes), "raw" (the bytes alone). Without a reply for its code a request gets a reply
header with result 0 and no content.

Each request is appended to STATE_DIR/requests.jsonl as one JSON line: server name, mode, the
peer certificate's common name, the header as hex and decoded field by field, the payload as
hex (and decoded when its type is known). Refused and stalled handshakes are recorded too.

Files served by "dlFI", "dLAF" and "gFIN" come from behaviour.json "files": {"D:7": PATH,
"R:7": PATH, "F:7:2": PATH (a revision's container by id and version), "M:9": PATH ...}; their
CRC-32 is computed (zlib) unless "crcs": {"D:7": n} gives another (0: none). "dlFI" answers
a version-2 reply header (length low word at 12, high word at 20, CRC at 28) and the file;
a file it does not have gets result -1, "file_results": {"D:7": n} forces a result. With
"corrupt_first": n the first n data answers of the process have their first byte flipped.
"dLAF" reads the 48-byte work items and answers result 0 with every fork from its offset,
or -1 naming the first missing fork (file id at 20, fork at 18); "cut_first_dLAF": n sends only
the first n bytes of data of the first "dLAF" answer (with "close_after_reply" the connection
then closes mid-file). "cut_first_reply": {"CODE": n} sends only the first n bytes of the first
answer to CODE (its header included) and closes the connection: a reply cut short. "gFIN" answers 0 when the
file is there, -1 when not ("file_results" again overrides).

Handlers for further codes are added to HANDLERS: a function (ctx) -> bytes, where ctx holds
the decoded request, the behaviour and helpers to build replies.
"""
import argparse
import binascii
import importlib
import json
import os
import socket
import ssl
import struct
import sys
import threading
import time

MAGIC = b"Kemu"
HEADER = struct.Struct(">4s4sIBBHIIII")  # 32 bytes
REPLY_V1 = struct.Struct(">4s4sIIhBB")    # 20 bytes
REPLY_V2_EXTRA = struct.Struct(">IIIIII")  # 24 more bytes
REPLY_V2_CODES = {b"FSpt", b"dLAF", b"dlFI", b"gFIN"}

parser = argparse.ArgumentParser()
parser.add_argument("state")
parser.add_argument("port", type=int)
parser.add_argument("cert")
parser.add_argument("key")
parser.add_argument("--client-ca")
parser.add_argument("--name", default="server")
args = parser.parse_args()

log_lock = threading.Lock()
held = []  # stalled connections are kept open until the process ends
request_count = 0
count_lock = threading.Lock()


def behaviour():
    try:
        with open(os.path.join(args.state, "behaviour.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def record(entry):
    entry["server"] = args.name
    entry["time"] = time.time()
    with log_lock:
        with open(os.path.join(args.state, "requests.jsonl"), "a") as f:
            f.write(json.dumps(entry) + "\n")
            f.flush()


def message_class(type_name):
    """gpb_server.Type -> the generated class, searched in every hx_gpb module."""
    package, _, name = type_name.rpartition(".")
    for module_name in ("HXServerMessages_pb2", "HXClientMessages_pb2", "HXGPBModelMessages_pb2",
                        "HXInventoryMessages_pb2", "HXPolicyMessages_pb2", "KioskProtocol_pb2",
                        "HttpsFilesets_pb2", "InstallersInfo_pb2"):
        try:
            module = importlib.import_module("halvex.hx_gpb." + module_name)
        except ImportError:
            continue
        cls = getattr(module, name, None)
        if cls is not None and cls.DESCRIPTOR.full_name == type_name:
            return cls
    raise KeyError(type_name)


def read_exact(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError("closed after %d of %d bytes" % (len(data), count))
        data += chunk
    return data


def reply_header(code, content_length, result=0, version=None, extra=(0, 0, 0, 0, 0, 0)):
    """The reply header: magic, echoed code, 1, content length, result (i16), platform, 0."""
    if version is None:
        version = 2 if code in REPLY_V2_CODES else 1
    head = REPLY_V1.pack(MAGIC, code, 1, content_length & 0xFFFFFFFF, result, 0, 0)
    if version == 2:
        head += REPLY_V2_EXTRA.pack(*extra)
    return head


def payload_length(code, params):
    if code in (b"FSpt", b"ssV2", b"fsV2"):  # status reports carry their size in the first parameter
        return params[0]
    if code == b"dLAF":
        return 48 * params[0]
    if code in (b"dlFI", b"dlFi", b"gFIN", b"gFIn"):
        return 0
    return params[2]  # protobuf requests carry their size in the third parameter


class Context:
    def __init__(self, code, header, payload, settings):
        self.code = code
        self.header = header
        self.payload = payload
        self.settings = settings

    def configured_reply(self):
        return self.settings.get("replies", {}).get(self.code.decode("latin-1"))

    def reply_bytes(self, reply):
        if "hex" in reply:
            return binascii.unhexlify(reply["hex"])
        from google.protobuf import json_format
        message = message_class(reply["type"])()
        json_format.ParseDict(reply.get("json", {}), message)
        return message.SerializeToString()

    def frame(self, body):
        return struct.pack(">I", len(body)) + body


def default_handler(ctx):
    reply = ctx.configured_reply()
    if reply is None:
        return reply_header(ctx.code, 0)
    body = ctx.reply_bytes(reply)
    fmt = reply.get("format", "framed")
    if fmt == "raw":
        return body
    if fmt == "header":
        return reply_header(ctx.code, len(body), reply.get("result", 0)) + body
    return ctx.frame(body)


def fs_properties_handler(ctx):
    """FSpt: a version-2 reply header whose content length is the list's size, then the list."""
    reply = ctx.configured_reply()
    if reply is None:
        return reply_header(ctx.code, 0)
    if "format" not in reply:
        reply = dict(reply, format="header")
    return default_handler(Context(ctx.code, ctx.header, ctx.payload, {"replies": {"FSpt": reply}}))


def gpb_reply_handler(reply_type, default_json):
    """A framed protobuf answer: the configured reply for the code, else a reply_type built
    from default_json. (The request's payload is decoded for the log by "request_types".)"""
    def handler(ctx):
        reply = ctx.configured_reply()
        if reply is None:
            reply = {"type": reply_type, "json": default_json}
        return default_handler(Context(ctx.code, ctx.header, ctx.payload,
                                       {"replies": {ctx.code.decode("latin-1"): reply}}))
    return handler


# Logon (normal and imaging) and tickle: by default the answer to a known, allowed client.
logon_handler = gpb_reply_handler("gpb_client.LoginResponse",
                                  {"last_model_version": 1, "user_allowed": True, "last_user_id": "1"})
tickle_handler = gpb_reply_handler("gpb_client.TickleResponse",
                                   {"last_model_version": 1, "user_locked": False})


def identities_handler(ctx):
    """FSsi: the older 56-byte reply (fourteen big-endian u32 words: magic, echoed code, the byte
    length of the filter-match block that follows, zeros), then the block: a u32 count and per
    match the smart filter id (u32), the object id (u64, or u32 when "wide" is false) and the
    date (u32). behaviour.json "identities": {"matches": [[filter, object, date], ...],
    "wide": true, "magic": "Kemu", "code": "FSsi"} steers it; a configured reply for the code
    goes out instead."""
    if ctx.configured_reply() is not None:
        return default_handler(ctx)
    config = ctx.settings.get("identities", {})
    matches = config.get("matches", [])
    wide = config.get("wide", True)
    block = b""
    if matches:
        block = struct.pack(">I", len(matches))
        for filter_id, object_id, date in matches:
            block += struct.pack(">IQI" if wide else ">III", filter_id, object_id, date)
    magic = config.get("magic", "Kemu").encode("latin-1")
    code = config.get("code", ctx.code.decode("latin-1")).encode("latin-1")
    words = struct.pack(">4s4sI", magic, code, len(block)) + b"\0" * (56 - 12)
    return words + block


corrupt_lock = threading.Lock()
corrupt_sent = [0]
dlaf_cut = [False]


def served_file(settings, key):
    path = settings.get("files", {}).get(key)
    if not path:
        return None, 0
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None, 0
    crcs = settings.get("crcs", {})
    crc = crcs[key] if key in crcs else binascii.crc32(data) & 0xFFFFFFFF
    return data, crc


def maybe_corrupt(settings, data):
    with corrupt_lock:
        if data and corrupt_sent[0] < settings.get("corrupt_first", 0):
            corrupt_sent[0] += 1
            return bytes([data[0] ^ 0xFF]) + data[1:]
    return data


def file_key(sub_type, number, version):
    letter = chr(sub_type)
    return "%s:%d:%d" % (letter, number, version) if letter == "F" else "%s:%d" % (letter, number)


def file_download_handler(ctx):
    """dlFI: the file (number = params[0] | params[3] << 32) with its length and CRC-32."""
    _, _, _, _, sub_type, _, p1, p2, p3, p4 = HEADER.unpack(ctx.header)
    key = file_key(sub_type, p1 | (p4 << 32), p2)
    forced = ctx.settings.get("file_results", {}).get(key)
    if forced is not None:
        return reply_header(ctx.code, 0, forced)
    data, crc = served_file(ctx.settings, key)
    if data is None:
        return reply_header(ctx.code, 0, -1)
    length = len(data)
    head = reply_header(ctx.code, length & 0xFFFFFFFF, 0, extra=(length >> 32, 0, crc, 0, 0, 0))
    if p2 != 0 and p2 == crc and chr(sub_type) != "F":
        return head  # the client holds this copy already: header only
    return head + maybe_corrupt(ctx.settings, data)


WORK_ITEM = struct.Struct(">4sII c11s q I q I")  # 48 bytes


def download_all_handler(ctx):
    """dLAF: every asked-for fork from its offset, one after the other, in request order."""
    parts = []
    for index in range(len(ctx.payload) // WORK_ITEM.size):
        _, number, _, fork, _, offset, _, size, _ = WORK_ITEM.unpack_from(ctx.payload, index * WORK_ITEM.size)
        if size == 0:
            continue
        key = "%s:%d" % (fork.decode("latin-1"), number)
        forced = ctx.settings.get("file_results", {}).get(key)
        data, _ = served_file(ctx.settings, key)
        if forced is not None or data is None:
            result = -1 if forced is None else forced
            head = REPLY_V1.pack(MAGIC, ctx.code, 1, 0, result, fork[0], 0)
            return head + REPLY_V2_EXTRA.pack(number, 0, 0, 0, 0, 0)
        parts.append(maybe_corrupt(ctx.settings, data[offset:]))
    body = b"".join(parts)
    cut = ctx.settings.get("cut_first_dLAF")
    if cut is not None:
        with corrupt_lock:
            first = not dlaf_cut[0]
            dlaf_cut[0] = True
        if first:
            body = body[:cut]
    return reply_header(ctx.code, len(body) & 0xFFFFFFFF) + body


replies_cut = set()


def first_reply_cut(settings, code):
    """The byte count at which the first answer to code is cut ("cut_first_reply"), else None."""
    name = code.decode("latin-1")
    cut = settings.get("cut_first_reply", {}).get(name)
    if cut is None:
        return None
    with corrupt_lock:
        if name in replies_cut:
            return None
        replies_cut.add(name)
    return cut


def file_info_handler(ctx):
    """gFIN: 0 when the file (or revision container) is there, else -1."""
    _, _, _, _, sub_type, _, p1, p2, _, _ = HEADER.unpack(ctx.header)
    key = file_key(sub_type, p1, p2)
    forced = ctx.settings.get("file_results", {}).get(key)
    if forced is not None:
        return reply_header(ctx.code, 0, forced)
    data, _ = served_file(ctx.settings, key)
    return reply_header(ctx.code, 0, 0 if data is not None else -1)


SERVER_REPLY = struct.Struct(">4s4s12I")  # the older 56-byte reply record


def server_reply_handler(ctx):
    """ssV2 and fsV2: the 56-byte reply record; for ssV2 word 5 is the server's model version
    (behaviour "model_version", default 0) and word 6 the client's standing ("standing":
    0 allowed, 2 archived)."""
    reply = ctx.configured_reply()
    if reply is not None:
        return default_handler(ctx)
    words = [0] * 12
    if ctx.code == b"ssV2":
        words[3] = ctx.settings.get("model_version", 0)
        words[4] = ctx.settings.get("standing", 0)
    return SERVER_REPLY.pack(MAGIC, ctx.code, *words)


# Request code (four characters) -> handler. Further operations add theirs here.
HANDLERS = {
    "FSpt": fs_properties_handler,
    "F2BL": logon_handler,
    "HXIL": logon_handler,
    "HXtk": tickle_handler,
    "FSsi": identities_handler,
    "dlFI": file_download_handler,
    "dLAF": download_all_handler,
    "gFIN": file_info_handler,
    "ssV2": server_reply_handler,
    "fsV2": server_reply_handler,
}


def decode_payload(code, payload, settings):
    type_name = settings.get("request_types", {}).get(code.decode("latin-1"))
    if not type_name:
        return None
    from google.protobuf import json_format
    message = message_class(type_name)()
    try:
        message.ParseFromString(payload)
    except Exception as error:  # the log says what went wrong
        return {"error": str(error)}
    return json_format.MessageToDict(message, preserving_proto_field_name=True)


def request_mode(settings, code, sub_type=0):
    """The mode of one request: by code and sub-type, by code, else the next of the sequence,
    else the mode."""
    global request_count
    with count_lock:
        index = request_count
        request_count += 1
    modes = settings.get("modes", {})
    by_code = modes.get(f"{code.decode('latin-1')}:{chr(sub_type)}") or modes.get(code.decode("latin-1"))
    if by_code:
        return by_code
    sequence = settings.get("sequence")
    if sequence:
        return sequence[min(index, len(sequence) - 1)]
    return settings.get("mode", "answer")


def send_answer(conn, answer, max_kbps):
    """The answer at most max_kbps kilobytes a second when given, so a transfer takes long
    enough to be interrupted."""
    if not max_kbps:
        conn.sendall(answer)
        return
    chunk = 16 * 1024
    started = time.monotonic()
    for offset in range(0, len(answer), chunk):
        conn.sendall(answer[offset:offset + chunk])
        due = started + (offset + chunk) / (max_kbps * 1024.0)
        pause = due - time.monotonic()
        if pause > 0:
            time.sleep(pause)


def serve(raw, context):
    settings = behaviour()
    # The modes before the handshake hold for every connection (probes included); the
    # sequence counts requests only, so that probe connections do not use it up.
    mode = settings.get("mode", "answer")
    if mode == "refuse":
        record({"event": "refused"})
        raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        raw.close()
        return
    if mode == "stall_handshake":
        record({"event": "stalled_handshake"})
        held.append(raw)
        return
    try:
        conn = context.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError) as error:
        record({"event": "handshake_failed", "error": str(error)})
        raw.close()
        return
    try:
        peer = conn.getpeercert()
        common_name = None
        if peer:
            for part in peer.get("subject", ()):
                for key, value in part:
                    if key == "commonName":
                        common_name = value
        conn.settimeout(60)
        raw_header = read_exact(conn, HEADER.size)
        magic, code, version, platform, sub_type, reserved, p1, p2, p3, p4 = HEADER.unpack(raw_header)
        params = [p1, p2, p3, p4]
        payload = read_exact(conn, payload_length(code, params)) if magic == MAGIC else b""
        mode = request_mode(settings, code, sub_type)
        entry = {
            "event": "request", "mode": mode, "peer_cn": common_name,
            "header_hex": raw_header.hex(), "magic": magic.decode("latin-1"), "code": code.decode("latin-1"),
            "version_or_user_id": version, "platform": platform, "sub_type": sub_type, "reserved": reserved,
            "params": params, "payload_hex": payload.hex(),
        }
        decoded = decode_payload(code, payload, settings)
        if decoded is not None:
            entry["payload_json"] = decoded
        record(entry)
        if magic != MAGIC or mode == "close":
            conn.close()
            return
        if mode == "stall":
            held.append(conn)
            return
        if mode == "busy":
            conn.sendall(reply_header(code, 0, settings.get("busy_result", -5)))
            conn.close()
            return
        handler = HANDLERS.get(code.decode("latin-1"), default_handler)
        answer = handler(Context(code, raw_header, payload, settings))
        if mode == "close_mid_reply":
            conn.sendall(answer[:max(1, len(answer) // 2)])
            conn.close()
            return
        cut = first_reply_cut(settings, code)
        if cut is not None:
            record({"event": "reply_cut", "code": code.decode("latin-1"), "bytes": min(cut, len(answer))})
            send_answer(conn, answer[:cut], settings.get("max_kbps"))
            conn.close()
            return
        send_answer(conn, answer, settings.get("max_kbps"))
        if settings.get("close_after_reply"):
            conn.close()
            return
        # The client reads the answer and closes; wait for that so nothing is cut short.
        try:
            conn.settimeout(30)
            while conn.recv(4096):
                pass
        except (OSError, ssl.SSLError):
            pass
        conn.close()
    except (EOFError, OSError, ssl.SSLError) as error:
        record({"event": "broken", "error": str(error)})
        try:
            conn.close()
        except OSError:
            pass


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(args.cert, args.key)
    if args.client_ca:
        context.load_verify_locations(args.client_ca)
        context.verify_mode = ssl.CERT_OPTIONAL
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    # The start script waits for this file, not for a connection, which would count.
    with open(os.path.join(args.state, "ready"), "w") as f:
        f.write(str(args.port))
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=serve, args=(raw, context), daemon=True).start()


if __name__ == "__main__":
    sys.path.insert(0, os.environ.get("HX_GPB_PYTHONPATH", ""))
    main()
