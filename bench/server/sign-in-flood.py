#!/usr/bin/env python3
"""Sign-in flood for the load run: CONNECTIONS kept-alive connections from the loopback address SOURCE that
sign in to the account EMAIL with a wrong password, RATE attempts a second in all (0: as fast as the answers
come).

    sign-in-flood.py HOST PORT SOURCE EMAIL SECONDS CONNECTIONS RATE

Loopback only; stops by itself after SECONDS and prints the answers by status, e.g. "429: 51234"."""
import socket
import sys
import threading
import time
import urllib.parse

host, port, source, email = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
seconds, connections, rate = float(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7])
for address in (host, source):
    if not address.startswith("127.") and address not in ("localhost", "::1"):
        sys.exit("sign-in-flood: loopback only")

end = time.monotonic() + seconds
statuses = {}
lock = threading.Lock()


def answer(sock, buffered):
    """One answer's status, reading its body by Content-Length; the bytes after it stay buffered."""
    while b"\r\n\r\n" not in buffered[0]:
        data = sock.recv(65536)
        if not data:
            raise ConnectionError
        buffered[0] += data
    head, _, rest = buffered[0].partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(rest) < length:
        data = sock.recv(65536)
        if not data:
            raise ConnectionError
        rest += data
    buffered[0] = rest[length:]
    return int(head.split(b" ", 2)[1])


def flood(index):
    counts = {}
    attempt = 0
    interval = connections / rate if rate > 0 else 0
    due = time.monotonic()
    while time.monotonic() < end:
        try:
            sock = socket.create_connection((host, port), timeout=10, source_address=(source, 0))
        except OSError:
            counts["connect"] = counts.get("connect", 0) + 1
            time.sleep(0.1)
            continue
        buffered = [b""]
        try:
            while time.monotonic() < end:
                due += interval
                if due > time.monotonic():
                    time.sleep(due - time.monotonic())
                attempt += 1
                query = urllib.parse.urlencode({"email": email, "password": f"feil{index}-{attempt}"})
                sock.sendall(f"GET /php/tarvik_login.php?{query} HTTP/1.1\r\nHost: {host}\r\n\r\n".encode())
                status = answer(sock, buffered)
                counts[status] = counts.get(status, 0) + 1
        except (OSError, ConnectionError, ValueError):
            counts["closed"] = counts.get("closed", 0) + 1
        finally:
            sock.close()
    with lock:
        for key, value in counts.items():
            statuses[key] = statuses.get(key, 0) + value


threads = [threading.Thread(target=flood, args=(i,)) for i in range(connections)]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
total = sum(v for k, v in statuses.items() if isinstance(k, int))
print(f"   sign-in flood from {source}: {total} attempts, {total / seconds:.0f}/s; answers "
      + ", ".join(f"{key}: {value}" for key, value in sorted(statuses.items(), key=lambda kv: str(kv[0]))))
