#!/usr/bin/env python3
"""A TCP proxy in front of a relay that goes wrong at a given byte, as a failing relay does.

    fault-proxy.py --upstream HOST:PORT --state DIR --fault hang|slow|close
                   [--at-byte N] [--after-connections K] [--rate BYTES_PER_S]

Listens on a free loopback port (prints PORT=<n>, also into DIR/port) and passes every
connection through to the upstream unchanged, counting the bytes each one carries back to the
client. The fault fires on the first connection past the first K whose count reaches N (with N
0: as it is accepted); from then on the relay is faulty for that connection and for every later
one:
  hang   nothing more is passed either way; the client's connection stays open, and later
         connections are accepted and never answered (a relay that stops answering).
  slow   the rest comes at RATE bytes per second (default 1024), read from the upstream as fast
         as it sends, so that the upstream's own writes never stall; later connections too.
  close  the connection is closed at that byte; later connections are closed as soon as the
         client has sent its first bytes, inside the TLS handshake (a relay that refuses).
Each connection and the fault go to DIR/events.jsonl with their time (seconds since the epoch).
"""
import argparse
import asyncio
import json
import os
import sys
import time


class Proxy:
    def __init__(self, args):
        self.args = args
        host, _, port = args.upstream.rpartition(":")
        self.upstream = (host, int(port))
        self.connections = 0
        self.fired = False
        self.events = open(os.path.join(args.state, "events.jsonl"), "a", buffering=1)

    def note(self, **event):
        event["time"] = time.time()
        self.events.write(json.dumps(event) + "\n")

    def fire(self, number, carried):
        if not self.fired:
            self.fired = True
            self.note(event="fault", fault=self.args.fault, connection=number, bytes=carried)

    async def serve(self, reader, writer):
        self.connections += 1
        number = self.connections
        self.note(event="connection", connection=number, faulty=self.fired)
        armed = number > self.args.after_connections
        if armed and self.args.at_byte == 0:
            self.fire(number, 0)
        try:
            if self.fired and self.args.fault == "hang":
                await self.swallow(reader)
            elif self.fired and self.args.fault == "close":
                await reader.read(1)
            else:
                await self.relay(number, armed, reader, writer)
        except (ConnectionError, OSError):
            pass
        finally:
            writer.close()

    @staticmethod
    async def swallow(reader):
        while await reader.read(65536):
            pass

    async def relay(self, number, armed, reader, writer):
        up_reader, up_writer = await asyncio.open_connection(*self.upstream)

        async def upwards():
            try:
                while data := await reader.read(65536):
                    up_writer.write(data)
                    await up_writer.drain()
            except (ConnectionError, OSError):
                pass
            # The client is gone: so is its upstream connection.
            up_writer.close()

        up_task = asyncio.create_task(upwards())
        queue = bytearray()
        upstream_done = asyncio.Event()
        pacer = None
        carried = 0
        slow = self.fired and self.args.fault == "slow"
        try:
            while data := await up_reader.read(65536):
                if not slow and armed and not self.fired and carried + len(data) >= self.args.at_byte:
                    cut = self.args.at_byte - carried
                    writer.write(data[:cut])
                    await writer.drain()
                    carried += cut
                    self.fire(number, carried)
                    if self.args.fault == "hang":
                        up_task.cancel()
                        await asyncio.gather(up_task, return_exceptions=True)
                        up_writer.close()
                        await self.swallow(reader)
                        return
                    if self.args.fault == "close":
                        return
                    slow = True
                    data = data[cut:]
                if slow:
                    queue += data
                    if pacer is None:
                        pacer = asyncio.create_task(self.pace(queue, writer, upstream_done))
                    if pacer.done():
                        break
                    continue
                writer.write(data)
                await writer.drain()
                carried += len(data)
            if pacer is not None:
                upstream_done.set()
                await pacer
        finally:
            up_task.cancel()
            up_writer.close()
            if pacer is not None:
                pacer.cancel()

    async def pace(self, queue, writer, upstream_done):
        step = 0.1
        share = max(1, int(self.args.rate * step))
        while queue or not upstream_done.is_set():
            if queue:
                piece = bytes(queue[:share])
                del queue[:share]
                writer.write(piece)
                await writer.drain()
            await asyncio.sleep(step)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--upstream", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--fault", choices=["hang", "slow", "close"], required=True)
    parser.add_argument("--at-byte", type=int, default=0)
    parser.add_argument("--after-connections", type=int, default=0)
    parser.add_argument("--rate", type=int, default=1024)
    args = parser.parse_args()
    os.makedirs(args.state, exist_ok=True)
    proxy = Proxy(args)
    server = await asyncio.start_server(proxy.serve, "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    with open(os.path.join(args.state, "port"), "w") as out:
        out.write(f"{port}\n")
    print(f"PORT={port}", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
