#!/usr/bin/env python3
"""A TCP proxy that delays the bytes going each way by half a round trip.

    delayproxy.py --target HOST:PORT --rtt MS [--listen PORT]

Listens on 127.0.0.1 (on PORT, or on a free port when PORT is 0 or not
given) and prints the port it listens on as one line on stdout once it
accepts connections. Each connection it accepts gets a connection of its own
to the target, made at once; every block read on one side is written to the
other MS/2 milliseconds after it arrived, in order, so that a command and its
answer take MS longer, as over a remote line. An end of data on one side is
passed on once the bytes before it have gone. Runs until it is terminated.
"""

import argparse
import asyncio
import signal
import sys


async def pipe(reader, writer, delay):
    """Copies reader to writer, each block delay seconds after it came."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def take():
        try:
            while True:
                block = await reader.read(65536)
                await queue.put((loop.time() + delay, block))
                if not block:
                    return
        except (ConnectionError, OSError):
            await queue.put((loop.time() + delay, b""))

    async def give():
        try:
            while True:
                due, block = await queue.get()
                wait = due - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                if not block:
                    if writer.can_write_eof():
                        writer.write_eof()
                    else:
                        writer.close()
                    return
                writer.write(block)
                await writer.drain()
        except (ConnectionError, OSError):
            return

    await asyncio.gather(take(), give())


async def serve(args):
    host, _, port = args.target.rpartition(":")
    delay = args.rtt / 2000.0

    async def accepted(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(host or "127.0.0.1", int(port))
        except OSError:
            client_writer.close()
            return
        try:
            await asyncio.gather(pipe(client_reader, server_writer, delay),
                                 pipe(server_reader, client_writer, delay))
        except asyncio.CancelledError:
            pass  # the proxy is ending
        finally:
            for w in (client_writer, server_writer):
                w.close()

    server = await asyncio.start_server(accepted, "127.0.0.1", args.listen)
    print(server.sockets[0].getsockname()[1], flush=True)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for s in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(s, stop.set)
    async with server:
        await stop.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--target", required=True, help="HOST:PORT to pass the connections on to")
    parser.add_argument("--rtt", type=float, required=True, help="the round trip to add, in milliseconds")
    parser.add_argument("--listen", type=int, default=0, help="the port to listen on (0: a free one)")
    args = parser.parse_args()
    if args.rtt < 0:
        parser.error("--rtt must not be negative")
    asyncio.run(serve(args))
    return 0


if __name__ == "__main__":
    sys.exit(main())
