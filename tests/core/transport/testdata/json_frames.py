#!/usr/bin/python3
"""JSON frames (big-endian u32 length, then the text) with python3-protobuf's json_format.

usage: json_frames.py parse FULL.TYPE.NAME
         JSON frames on stdin -> binary frames of the parsed messages on stdout
       json_frames.py send FULL.TYPE.NAME PORT
         binary frames on stdin -> their JSON frames to 127.0.0.1:PORT, a few bytes at a time,
         alternately with the schema's field names and the JSON names
"""
import socket
import struct
import sys
import time

from google.protobuf import json_format, symbol_database

import halvex.hx_gpb.HXClientMessages_pb2  # noqa: F401
import halvex.hx_gpb.HXServerMessages_pb2  # noqa: F401
import halvex.hx_gpb.KioskProtocol_pb2  # noqa: F401


def frames(data):
    pos = 0
    while pos < len(data):
        (length,) = struct.unpack_from('>I', data, pos)
        yield data[pos + 4:pos + 4 + length]
        pos += 4 + length


def frame(body):
    return struct.pack('>I', len(body)) + body


def main():
    mode, type_name = sys.argv[1], sys.argv[2]
    message_class = symbol_database.Default().GetSymbol(type_name)
    data = sys.stdin.buffer.read()
    if mode == 'parse':
        out = b''
        for body in frames(data):
            message = json_format.Parse(body.decode('utf-8'), message_class())
            out += frame(message.SerializeToString())
        sys.stdout.buffer.write(out)
        return
    out = b''
    for index, body in enumerate(frames(data)):
        message = message_class.FromString(body)
        text = json_format.MessageToJson(message, preserving_proto_field_name=(index % 2 == 0))
        out += frame(text.encode('utf-8'))
    with socket.create_connection(('127.0.0.1', int(sys.argv[3])), timeout=30) as peer:
        peer.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        for start in range(0, len(out), 7):
            peer.sendall(out[start:start + 7])
            time.sleep(0.001)
        peer.recv(1)  # hold the connection until the reader is done


main()
