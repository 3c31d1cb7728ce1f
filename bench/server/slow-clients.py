#!/usr/bin/env python3
"""Slow clients for the load run: COUNT connections from the loopback address SOURCE that send a request one
byte every few seconds (from an address of their own, as the server lets one address hold only so many).

    slow-clients.py HOST PORT SOURCE COUNT SECONDS

Each connection that the server closes is opened again; at the end prints how many were opened and closed
by the server. Loopback only; stops by itself after SECONDS."""
import socket
import sys
import time

host, port, source = sys.argv[1], int(sys.argv[2]), sys.argv[3]
count, seconds = int(sys.argv[4]), float(sys.argv[5])
if host not in ("127.0.0.1", "localhost", "::1") or not source.startswith("127."):
    sys.exit("slow-clients: loopback only")
request = b"GET /php/getMyMatches.php?userid=1 HTTP/1.1\r\nHost: " + host.encode() + b"\r\nX-Slow: " + b"a" * 4000

opened = closed = 0
clients = []


def connect():
    global opened
    s = socket.create_connection((host, port), timeout=5, source_address=(source, 0))
    s.setblocking(False)
    opened += 1
    return [s, 0]


end = time.monotonic() + seconds
clients = [connect() for _ in range(count)]
while time.monotonic() < end:
    for i, client in enumerate(clients):
        s, sent = client
        try:
            s.send(request[sent % len(request):sent % len(request) + 1])
            client[1] += 1
            try:
                if s.recv(4096) == b"":
                    raise ConnectionError
            except BlockingIOError:
                pass
        except (ConnectionError, OSError):
            closed += 1
            s.close()
            clients[i] = connect()
    time.sleep(2)
for s, _ in clients:
    s.close()
print(f"   slow clients: {count} kept open, {opened} connections made, {closed} closed by the server")
