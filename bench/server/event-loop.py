#!/usr/bin/env python3
"""What the server's event loop holds, in one bounded run on loopback (stops by itself, a few minutes):

 1. POLLS parked push long polls (default 10,000) from loopback addresses 127.0.N.M: the server's resident
    memory with them parked, and a member's getMyMatches p50/p99 beside them;
 2. SLOW slow readers (default 2,000) of the user list, each with a 4 kB receive buffer reading 2 kB every
    3 s, 32 per address over 63 addresses, all in one member's session: another member's getMyMatches
    p50/p99 beside them, and how the slow readers' requests were answered (their session's cap);
 3. getMyMatches throughput with wrk -c16 beside nginx serving a 7 KB static JSON file on this machine, as a
    ratio.

    event-loop.py --server build/server/vakonett-server --config resources/demo/config.json
                  [--members 20000] [--polls 10000] [--slow 2000] [--seconds 10]

The open-file limit is raised for the server it starts. Needs wrk and nginx (scripts/install-deps installs
them); loopback only."""
import argparse
import json
import os
import re
import resource
import selectors
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.parse
import urllib.request

parser = argparse.ArgumentParser()
parser.add_argument("--server", required=True)
parser.add_argument("--config", required=True)
parser.add_argument("--members", type=int, default=20000)
parser.add_argument("--polls", type=int, default=10000)
parser.add_argument("--slow", type=int, default=2000)
parser.add_argument("--seconds", type=int, default=10)
parser.add_argument("--port-offset", type=int, default=3100)
args = parser.parse_args()

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
want = min(hard, 65536)
resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
if want < args.polls + args.slow + 1000:
    raise SystemExit(f"event-loop: the open-file limit is {want}; need {args.polls + args.slow + 1000}")

config = json.load(open(args.config))


def port_of(key):
    return urllib.parse.urlsplit(config[key]).port + args.port_offset


match_port, push_port = port_of("matchServiceBase"), port_of("pushBackendBase")
admin_port = 18990 + args.port_offset % 1000
work = tempfile.mkdtemp(prefix="vakonett-event-loop-")
server_out = open(os.path.join(work, "server.out"), "w")
server = subprocess.Popen(
    [args.server, "--config", args.config, "--data-dir", os.path.join(work, "data"), "--port-offset",
     str(args.port_offset), "--demo", "--generate-members", str(args.members), "--admin-port", str(admin_port),
     "--max-connections", str(args.polls + args.slow + 2000), "--connections-per-address", "1024",
     "--no-request-log"],
    stdout=server_out, stderr=subprocess.STDOUT)


def log_value(name):
    text = open(os.path.join(work, "server.out")).read()
    match = re.search("^" + re.escape(name) + ": (.*)$", text, re.M)
    return match.group(1) if match else None


nginx = None
try:
    for _ in range(1200):
        if log_value("vakonett-server ready") is not None or "vakonett-server ready" in open(server_out.name).read():
            break
        if server.poll() is not None:
            raise SystemExit("event-loop: the server ended: " + open(server_out.name).read()[-2000:])
        time.sleep(0.1)
    member, email = log_value("benchmark member"), log_value("benchmark member e-mail")
    password = log_value("demo member password")
    demo_email = log_value("demo member e-mail")

    def sign_in(address, secret):
        url = f"http://127.0.0.1:{match_port}/php/tarvik_login.php?" + urllib.parse.urlencode(
            {"email": address, "password": secret})
        with urllib.request.urlopen(url) as answer:
            cookie = answer.headers.get("Set-Cookie", "")
            body = answer.read().decode("utf-8", "replace")
        return re.match(r"(vakomatch_session=[^;]*)", cookie).group(1), body

    # The timed member is the generated one with matches; the slow readers use the demo member's session.
    timed_session, _ = sign_in(email, password)
    timed_member = member
    slow_session, _ = sign_in(demo_email, password)

    def resident_mb():
        for line in open(f"/proc/{server.pid}/status"):
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
        return 0

    def metric(name):
        with urllib.request.urlopen(f"http://127.0.0.1:{admin_port}/metrics") as answer:
            for line in answer.read().decode().splitlines():
                if line.startswith(name + " "):
                    return float(line.split()[1])
        return 0

    def timed_requests(count):
        """getMyMatches as the timed member, one after another on one connection; latencies in ms."""
        request = (f"GET /php/getMyMatches.php?userid={timed_member} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                   f"Cookie: {timed_session}\r\n\r\n").encode()
        latencies = []
        s = None
        for i in range(count):
            # A connection carries up to 1,000 requests; a fresh one every 500.
            if i % 500 == 0:
                if s:
                    s.close()
                s = socket.create_connection(("127.0.0.1", match_port), source_address=("127.0.200.1", 0))
                buffer = b""
            start = time.perf_counter()
            s.sendall(request)
            while True:
                head_end = buffer.find(b"\r\n\r\n")
                if head_end >= 0:
                    length = int(re.search(rb"Content-Length: (\d+)", buffer[:head_end], re.I).group(1))
                    if len(buffer) >= head_end + 4 + length:
                        buffer = buffer[head_end + 4 + length:]
                        break
                chunk = s.recv(65536)
                if not chunk:
                    raise SystemExit("event-loop: the timed connection was closed")
                buffer += chunk
            latencies.append((time.perf_counter() - start) * 1000)
        s.close()
        latencies.sort()
        return latencies[len(latencies) // 2], latencies[int(len(latencies) * 0.99)]

    def load():
        return os.getloadavg()[0]

    print(f"== vakonett-server, {args.members} generated members, {os.cpu_count()} cores, load {load():.1f}")
    idle_mb = resident_mb()
    p50, p99 = timed_requests(2000)
    print(f"   alone:           resident {idle_mb:.0f} MB; getMyMatches p50 {p50:.2f} ms, p99 {p99:.2f} ms")

    # 1. Parked long polls.
    keys = f"X-Push-Application-Id: {config['pushApplicationId']}\r\nX-Push-Client-Key: {config['pushClientKey']}\r\n"
    installations = []
    for i in range(100):
        request = urllib.request.Request(
            f"http://127.0.0.1:{push_port}/push/installations", method="POST",
            data=json.dumps({"deviceToken": f"{i:04x}", "deviceType": "desktop", "badge": 0}).encode(),
            headers={"Content-Type": "application/json", "X-Push-Application-Id": config["pushApplicationId"],
                     "X-Push-Client-Key": config["pushClientKey"]})
        with urllib.request.urlopen(request) as answer:
            installations.append(json.load(answer)["installationId"])
    polls = []
    started = time.monotonic()
    for i in range(args.polls):
        source = f"127.1.{i // 250}.{i % 250 + 2}"
        s = socket.create_connection(("127.0.0.1", push_port), source_address=(source, 0))
        s.sendall((f"GET /push/installations/{installations[i % len(installations)]}/notifications?wait=30 "
                   f"HTTP/1.1\r\nHost: 127.0.0.1\r\n{keys}\r\n").encode())
        polls.append(s)
    for _ in range(200):
        if metric("vakonett_waiting_long_polls") >= args.polls:
            break
        time.sleep(0.05)
    parked = int(metric("vakonett_waiting_long_polls"))
    polls_mb = resident_mb()
    p50, p99 = timed_requests(2000)
    print(f"   {parked} parked polls (opened in {time.monotonic() - started:.1f} s): resident {polls_mb:.0f} MB "
          f"({polls_mb - idle_mb:.0f} MB for them); getMyMatches p50 {p50:.2f} ms, p99 {p99:.2f} ms, load {load():.1f}")
    for s in polls:
        s.close()
    polls = []

    # 2. Slow readers of the user list in one session.
    readers = []
    selector = selectors.DefaultSelector()
    request = f"GET /php/getAllUsers.php HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: {slow_session}\r\n\r\n".encode()
    for i in range(args.slow):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.bind((f"127.2.{i // 32 % 63}.{i % 32 + 2}", 0))
        s.connect(("127.0.0.1", match_port))
        s.sendall(request)
        s.setblocking(False)
        readers.append({"socket": s, "head": b"", "status": None, "bytes": 0, "closed": False})
    time.sleep(1)
    ends = time.monotonic() + 3 * 4
    timed = None
    rounds = 0
    while time.monotonic() < ends or timed is None:
        for reader in readers:
            if reader["closed"]:
                continue
            try:
                chunk = reader["socket"].recv(2048)
                if not chunk:
                    reader["closed"] = True
                    continue
                reader["bytes"] += len(chunk)
                if reader["status"] is None:
                    reader["head"] += chunk
                    match = re.match(rb"HTTP/1\.1 (\d+)", reader["head"])
                    if match:
                        reader["status"] = int(match.group(1))
            except BlockingIOError:
                pass
            except OSError:
                reader["closed"] = True
        rounds += 1
        if timed is None and rounds == 2:
            timed = timed_requests(1000)
        time.sleep(3)
    statuses = {}
    for reader in readers:
        statuses[reader["status"]] = statuses.get(reader["status"], 0) + 1
        reader["socket"].close()
    print(f"   {args.slow} slow readers: getMyMatches beside them p50 {timed[0]:.2f} ms, p99 {timed[1]:.2f} ms, "
          f"load {load():.1f}; their answers by status {dict(sorted(statuses.items(), key=str))}")

    # 3. Throughput against nginx on a static file of an answer's size.
    if shutil.which("wrk") and shutil.which("nginx"):
        root = os.path.join(work, "www")
        os.makedirs(root)
        with open(os.path.join(root, "matches.json"), "w") as f:
            f.write(json.dumps({"matches": [{"userid": str(i), "nick": "Vako" * 8, "pic": "x" * 40} for i in range(60)]})[:7 * 1024])
        nginx_port = 18970 + args.port_offset % 1000
        conf = os.path.join(work, "nginx.conf")
        with open(conf, "w") as f:
            f.write(f"""daemon off; worker_processes 1; pid {work}/nginx.pid; error_log {work}/nginx.err;
events {{ worker_connections 1024; }}
http {{ access_log off; server {{ listen 127.0.0.1:{nginx_port}; root {root};
  location / {{ default_type application/json; }} }}
  client_body_temp_path {work}/t1; proxy_temp_path {work}/t2; fastcgi_temp_path {work}/t3;
  uwsgi_temp_path {work}/t4; scgi_temp_path {work}/t5; }}
""")
        nginx = subprocess.Popen(["nginx", "-c", conf, "-p", work], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

        def wrk(url, headers=()):
            command = ["wrk", "-t2", "-c16", f"-d{args.seconds}s", url]
            for header in headers:
                command += ["-H", header]
            out = subprocess.run(command, capture_output=True, text=True).stdout
            return float(re.search(r"Requests/sec:\s*([\d.]+)", out).group(1))

        ours = wrk(f"http://127.0.0.1:{match_port}/php/getMyMatches.php?userid={timed_member}",
                   [f"Cookie: {timed_session}"])
        static = wrk(f"http://127.0.0.1:{nginx_port}/matches.json")
        print(f"   wrk -c16 {args.seconds} s: getMyMatches {ours:,.0f} req/s, nginx 7 KB static {static:,.0f} req/s, "
              f"ratio {ours / static:.2f}x, load {load():.1f}")
    else:
        print("   (wrk or nginx missing: no throughput ratio)")
finally:
    if nginx:
        nginx.send_signal(signal.SIGQUIT)
        nginx.wait(timeout=10)
    server.send_signal(signal.SIGTERM)
    try:
        server.wait(timeout=30)
    except subprocess.TimeoutExpired:
        server.kill()
    shutil.rmtree(work, ignore_errors=True)
