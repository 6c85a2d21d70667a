#!/usr/bin/env python3
"""Sends raw requests to a local HTTP server and reports, for each, what came back and whether the server
closed the connection.

Usage: raw_http.py PORT CASES.json. Each case is an object:
  name     the case's name, repeated in the answer
  chunks   texts (latin-1) sent one after the other, `pause` seconds apart (0.05 unless given)
  wait     seconds to wait for the server to answer and close (5 unless given)
  hold     instead of chunks: open this many connections at once, send nothing, and count how many the
           server closes within `wait` seconds
Prints a JSON list of {name, received (latin-1), closed, seconds} or {name, closedCount}.
"""
import json
import select
import socket
import sys
import time


def connect(port):
    return socket.create_connection(("127.0.0.1", port), timeout=10)


def read_until_closed(sock, wait):
    received = b""
    deadline = time.monotonic() + wait
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return received, False
        ready, _, _ = select.select([sock], [], [], left)
        if not ready:
            return received, False
        try:
            data = sock.recv(65536)
        except ConnectionResetError:
            return received, True
        if not data:
            return received, True
        received += data


def run_case(port, case):
    wait = case.get("wait", 5)
    if "hold" in case:
        sockets = [connect(port) for _ in range(case["hold"])]
        time.sleep(wait)
        closed = 0
        for sock in sockets:
            ready, _, _ = select.select([sock], [], [], 0)
            if ready:
                try:
                    if not sock.recv(1):
                        closed += 1
                except ConnectionResetError:
                    closed += 1
            sock.close()
        return {"name": case["name"], "closedCount": closed}
    sock = connect(port)
    start = time.monotonic()
    try:
        for i, chunk in enumerate(case["chunks"]):
            if i:
                time.sleep(case.get("pause", 0.05))
            sock.sendall(chunk.encode("latin-1"))
    except (BrokenPipeError, ConnectionResetError):
        pass
    received, closed = read_until_closed(sock, wait)
    sock.close()
    return {"name": case["name"], "received": received.decode("latin-1"), "closed": closed,
            "seconds": time.monotonic() - start}


def main():
    port = int(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        cases = json.load(f)
    print(json.dumps([run_case(port, case) for case in cases]))


if __name__ == "__main__":
    main()
