"""Starts the reference server and the app on private ports and drives the app through its automation driver."""
import argparse
import copy
import http.cookiejar
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

# The sanitizer builds run several times slower: their runs stretch every waiting limit by this factor.
TIME_FACTOR = float(os.environ.get("VAKONETT_TEST_TIME_FACTOR") or 1)


def limit(seconds):
    """A waiting limit in real seconds, stretched for a slow build."""
    return seconds * TIME_FACTOR


def free_offset():
    """A port offset under which the demo ports (18480-18487 shifted) and the two driver ports are free."""
    for _ in range(50):
        # Offsets are whole tens, so two runs never share part of their nine ports: the servers bind with
        # SO_REUSEPORT, and a partly shared range would mix up two runs' services without an error. The ports
        # stay below the kernel's ephemeral range (32768 on), where any outgoing connection on the machine
        # may take a port between this probe and the server's start.
        offset = 1000 + 10 * ((os.getpid() * 7 + int(time.time() * 1000)) % 1300)
        ports = [18480 + offset + i for i in range(10)]
        try:
            socks = []
            for port in ports:
                s = socket.socket()
                s.bind(("127.0.0.1", port))
                socks.append(s)
            for s in socks:
                s.close()
            return offset
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("no free ports")


class Failure(Exception):
    pass


class World:
    """The server with its demo data and one app at a time, all in a private directory."""

    def __init__(self, args, screen="375x667", time_scale=4):
        self.args = args
        self.screen = screen
        self.time_scale = time_scale
        self.dir = tempfile.mkdtemp(prefix="vakonett-e2e-")
        # The flows' own requests to the match service go as the demo member, with its session cookie.
        self.cookies = http.cookiejar.CookieJar()
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(self.cookies))
        self.offset = free_offset()
        self.driver_port = 18480 + self.offset + 8
        with open(args.config) as f:
            config = json.load(f)
        self.config = self._shift(config)
        self.config_path = os.path.join(self.dir, "config.json")
        with open(self.config_path, "w") as f:
            json.dump(self.config, f, indent=1)
        self.server = None
        self.app = None
        self.sock = None
        self.file = None
        self.app_dir = "app"
        self.others = []

    def _shift(self, config):
        shifted = {}
        for key, value in config.items():
            if isinstance(value, str):
                value = re.sub(r":(184\d\d)", lambda m: ":%d" % (int(m.group(1)) + self.offset), value)
            shifted[key] = value
        # Demo config paths are relative to the original file.
        base = os.path.dirname(os.path.abspath(self.args.config))
        if "contactsFile" in shifted:
            shifted["contactsFile"] = os.path.join(base, shifted["contactsFile"])
        shifted["keychainService"] = "vakonett-e2e-%d" % self.offset
        return shifted

    def url(self, key):
        return self.config[key]

    def start_server(self):
        log = open(os.path.join(self.dir, "server.log"), "w")
        self.server = subprocess.Popen(
            [self.args.server, "--config", self.args.config, "--data-dir", os.path.join(self.dir, "server"),
             "--demo", "--test-hooks", "--port-offset", str(self.offset)] + self.args.server_arg,
            stdout=subprocess.PIPE, stderr=log, text=True)
        deadline = time.time() + limit(120)
        while time.time() < deadline:
            line = self.server.stdout.readline()
            if not line:
                raise Failure("the server stopped before it was ready")
            if line.strip() == "vakonett-server ready":
                return
        raise Failure("the server did not become ready")

    def server_requests(self, path):
        """How many requests for `path` the server has logged so far."""
        with open(os.path.join(self.dir, "server.log")) as log:
            return sum(1 for line in log if (" " + path + " ") in line)

    def announce_demo_recruits(self):
        """Marks the demo member's seeded recruits as already announced, so the recruits' news screen (due
        30 s after the main screen) does not cover the screens a flow drives."""
        base = self.url("matchServiceBase")

        def get(path, **query):
            address = base + path + "?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote)
            with self.opener.open(address, timeout=30) as answer:
                return json.loads(answer.read())

        me = get("/php/tarvik_login.php", email=self.config["demoMemberEmail"],
                 password=self.config["demoMemberPassword"])
        recruits = get("/php/getRecruitments.php", userid=me["userID"])["data"]
        ids = ",".join(entry["data"]["recruitment_ok_id"] for entry in recruits)
        if ids:
            with self.opener.open(base + "/php/setShownRecruitments.php?recruitment_ok_ids=" + ids, timeout=30):
                pass

    def describe_failure(self):
        """Leaves a screenshot of the app in the run's directory and prints its alerts, when it still answers."""
        if not self.sock:
            return
        try:
            self.cmd(cmd="screenshot", path=os.path.join(self.dir, "failure.png"))
            print("alerts at the failure:", json.dumps(self.alerts(), ensure_ascii=False), file=sys.stderr)
        except Exception as error:  # the app may be gone or stuck; the logs still tell
            print("no screenshot of the failure:", error, file=sys.stderr)

    def top_alert(self):
        return next((a for a in self.alerts() if a.get("top")), None)

    def allow_location(self):
        """Allows the position when the search asks for it ("Posisjonering")."""
        for alert in self.alerts():
            if alert["title"] == "Posisjonering":
                self.cmd(cmd="alertButton", title=" Tillat ")

    def decline_recruiting(self, timeout=30):
        """Answers the recruiting prompt that follows a sign-in ("Verve venner", cancel button first) and closes the
        recruitment screen if a launch opened it, so the flow under test has the main screen to itself."""
        prompt = self.wait_for("the recruiting prompt", lambda: (lambda a: a if a and a["title"] == "Verve venner"
                                                                  else None)(self.top_alert()), timeout=timeout)
        self.cmd(cmd="alertButton", index=0)
        if prompt["buttons"][0] == "Ikke nå":
            self.wait_for("the later-note", lambda: (lambda a: a and a["title"] == "Verve venner")(self.top_alert()))
            self.cmd(cmd="alertButton", index=0)
        self.close_recruitment_screen()

    def close_recruitment_screen(self):
        if self.find("verveView"):
            self.cmd(cmd="tap", name="verveCloseButton")
            self.wait_for("the recruitment screen to close", lambda: self.find("verveView") is None)

    def settle_recruits_check(self):
        """Waits for the recruits check that runs 30 s after the main screen: it asks synchronously, and a touch
        made while it waits is lost, as on the phone."""
        self.wait_for("the recruits check",
                      lambda: self.server_requests("/php/getRecruitments.php") > self.recruit_checks_at_start,
                      timeout=60)
        self.cmd(cmd="wait", seconds=0.5)
        self.close_recruitment_screen()

    def start_app(self):
        self.recruit_checks_at_start = self.server_requests("/php/getRecruitments.php")
        env = dict(os.environ)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        self.app_log = open(os.path.join(self.dir, "app-%d.log" % time.time_ns()), "w")
        self.app = subprocess.Popen(
            [self.args.app, "--config", self.config_path, "--data-dir", os.path.join(self.dir, self.app_dir),
             "--screen", self.screen, "--automation", str(self.driver_port), "--time-scale", str(self.time_scale)],
            stdout=self.app_log, stderr=subprocess.STDOUT, env=env)
        deadline = time.time() + limit(60)
        while time.time() < deadline:
            if self.app.poll() is not None:
                raise Failure("the app ended at start (status %s)" % self.app.returncode)
            try:
                self.sock = socket.create_connection(("127.0.0.1", self.driver_port), timeout=limit(60))
                self.file = self.sock.makefile("rw")
                return
            except OSError:
                time.sleep(0.2)
        raise Failure("the app's automation driver did not answer")

    def cmd(self, **request):
        self.file.write(json.dumps(request) + "\n")
        self.file.flush()
        line = self.file.readline()
        if not line:
            raise Failure("the app closed the connection during %s" % request.get("cmd"))
        answer = json.loads(line)
        if not answer.get("ok"):
            raise Failure("%s failed: %s" % (request, answer.get("error")))
        return answer

    def wait_for(self, what, predicate, timeout=30):
        deadline = time.time() + limit(timeout)
        last = None
        while time.time() < deadline:
            last = predicate()
            if last:
                return last
            time.sleep(0.2)
        raise Failure("timed out waiting for " + what)

    def web_view(self, name):
        for view in self.cmd(cmd="web")["webViews"]:
            if view["name"] == name:
                return view
        return None

    def find(self, name):
        def walk(node):
            if node.get("name") == name:
                return node
            for child in node.get("children", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(self.cmd(cmd="tree")["tree"])

    def alerts(self):
        return self.cmd(cmd="alerts")["alerts"]

    def wait_app_exit(self, timeout=30):
        try:
            return self.app.wait(timeout=limit(timeout))
        except subprocess.TimeoutExpired:
            raise Failure("the app did not end")

    def stop_app(self):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(timeout=limit(10))
            except subprocess.TimeoutExpired:
                self.app.kill()
        if self.sock:
            self.sock.close()
        self.sock = self.file = None

    def get_json(self, url):
        """A JSON answer; match-service requests go signed in as the demo member."""
        base = self.url("matchServiceBase")
        if url.startswith(base) and not len(self.cookies) and "/php/tarvik_login.php" not in url:
            self.get_json(base + "/php/tarvik_login.php?" + urllib.parse.urlencode(
                {"email": self.config["demoMemberEmail"], "password": self.config["demoMemberPassword"]}))
        with self.opener.open(url, timeout=30) as answer:
            return json.loads(answer.read())

    def write_config(self):
        with open(self.config_path, "w") as f:
            json.dump(self.config, f, indent=1)

    def second_app(self, screen=None):
        """A second app against this world's server, driven like the first: its own data directory, driver
        port, keychain service name and screen. Start it with start_app(); the world stops it at the end."""
        other = copy.copy(self)
        other.app = other.sock = other.file = None
        other.others = []
        other.screen = screen or self.screen
        other.app_dir = "app2"
        other.driver_port = self.driver_port + 1
        other.config = dict(self.config, keychainService=self.config["keychainService"] + "-2")
        other.config_path = os.path.join(self.dir, "config-2.json")
        other.write_config()
        self.others.append(other)
        return other

    def close(self, keep):
        for other in self.others:
            other.stop_app()
        self.stop_app()
        if self.server and self.server.poll() is None:
            self.server.terminate()
            self.server.wait(timeout=limit(10))
        if keep:
            print("kept the run's files in", self.dir)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


def flow_arguments(with_screens=False):
    """The arguments CTest gives every flow; with_screens adds the screen size and a folder for screenshots."""
    parser = argparse.ArgumentParser()
    for name in ("--app", "--server", "--config"):
        parser.add_argument(name, required=True)
    parser.add_argument("--server-arg", action="append", default=[], help="one more flag for the server")
    if with_screens:
        parser.add_argument("--screen", default="375x667")
        parser.add_argument("--shots", help="a directory for screenshots")
    return parser.parse_args()


def run(test, args, recruits_announced=True):
    world = World(args)
    ok = False
    try:
        world.start_server()
        if recruits_announced:
            world.announce_demo_recruits()
        test(world)
        ok = True
    except Failure as failure:
        print("FAILED:", failure, file=sys.stderr)
        world.describe_failure()
        for number, other in enumerate(world.others, 2):
            other.dir = os.path.join(world.dir, "app%d-failure" % number)
            os.makedirs(other.dir, exist_ok=True)
            other.describe_failure()
        for name in sorted(os.listdir(world.dir)):
            if name.endswith(".log"):
                print("---", name, file=sys.stderr)
                print(open(os.path.join(world.dir, name)).read()[-4000:], file=sys.stderr)
    finally:
        world.close(keep=not ok)
    return 0 if ok else 1
