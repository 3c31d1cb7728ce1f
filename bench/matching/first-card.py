#!/usr/bin/env python3
"""What a member waits for: the first card after the heart, over a 20 Mbit/s link, on a community of 100,000.

Starts the reference server with the demo community and MEMBERS generated members (default 100000), puts a
rate-limiting relay (RATE_MBIT, default 20, both directions; loopback only) between the app and the match
service, signs the demo member in, restarts the app, taps the heart at once and times the first card through
the automation driver; then the bytes the relay moved from the restart to that card. Twice in one run, each a
signed-in start of the same app: with the server's candidate search, and as a service that has only the user
list (the relay answers the search 404, as such a service does).

    scripts/with-keyring bench/matching/first-card.py --app build/app/vakonett \\
        --server build/server/vakonett-server --config resources/demo/config.json
"""
import argparse
import asyncio
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from e2eharness import Failure, World  # noqa: E402
from profile_flow import sign_in  # noqa: E402

NOT_FOUND = b"HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nNot Found"


class Link:
    """One direction of the link: bytes leave no faster than the rate, whatever connection sends them."""

    def __init__(self, bits_per_second):
        self.bytes_per_second = bits_per_second / 8
        self.free_at = 0.0
        self.moved = 0

    async def send(self, writer, data):
        now = time.monotonic()
        self.free_at = max(self.free_at, now) + len(data) / self.bytes_per_second
        self.moved += len(data)
        await asyncio.sleep(self.free_at - now)
        writer.write(data)
        await writer.drain()


class Relay:
    """A loopback relay to the match service, written here so the bench needs nothing else. With
    `hide_search` it answers the candidate search itself with 404, as a service without it does."""

    def __init__(self, listen_port, target_port, bits_per_second):
        self.listen_port = listen_port
        self.target_port = target_port
        self.up = Link(bits_per_second)
        self.down = Link(bits_per_second)
        self.hide_search = False
        self.loop = asyncio.new_event_loop()
        self.ready = threading.Event()

    def start(self):
        threading.Thread(target=self.loop.run_forever, daemon=True).start()
        asyncio.run_coroutine_threadsafe(self._listen(), self.loop).result(timeout=10)

    def reset(self):
        self.up.moved = self.down.moved = 0

    async def _listen(self):
        self.server = await asyncio.start_server(self._connection, "127.0.0.1", self.listen_port)

    async def _connection(self, client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", self.target_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(self._requests(client_reader, server_writer, client_writer),
                             self._pump(server_reader, client_writer, self.down), return_exceptions=True)
        for writer in (client_writer, server_writer):
            writer.close()

    async def _pump(self, reader, writer, link):
        while True:
            data = await reader.read(16384)
            if not data:
                break
            await link.send(writer, data)
        writer.close()

    async def _requests(self, reader, server_writer, client_writer):
        """Request after request: the head, then a body of its Content-Length (the app sends no chunked
        bodies to the match service)."""
        while True:
            try:
                head = await reader.readuntil(b"\r\n\r\n")
            except (asyncio.IncompleteReadError, asyncio.LimitOverrunError):
                break
            if self.hide_search and head.startswith(b"GET /php/getCandidates.php"):
                self.up.moved += len(head)
                await self.down.send(client_writer, NOT_FOUND)
                continue
            await self.up.send(server_writer, head)
            length = 0
            for line in head.split(b"\r\n"):
                if line.lower().startswith(b"content-length:"):
                    length = int(line.split(b":", 1)[1])
            while length > 0:
                data = await reader.read(min(length, 16384))
                if not data:
                    return
                length -= len(data)
                await self.up.send(server_writer, data)
        server_writer.close()


def named(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        found = named(child, name)
        if found:
            return found
    return None


def cards_state(world):
    """From one snapshot of the view tree: whether the front card holds a candidate (its name set), and whether
    it shows (its picture in, the searching screen gone), as the candidate flow's front_card tells it."""
    tree = world.cmd(cmd="tree")["tree"]
    heart = named(tree, "heartView")
    if not heart:
        return False, False
    cards = [c for c in heart.get("children", []) if c.get("name") in ("pic1View", "pic2View")]
    if not cards:
        return False, False
    front = cards[-1]  # the later subview lies in front
    number = front["name"][3]
    picture = next((c for c in front["children"] if c.get("name") == "profilePic" + number), None)
    name = next((c.get("text") for c in front["children"] if c.get("name") == "nameLabel" + number), None)
    filled = bool(name)
    loading = named(tree, "loadingView")
    shown = (filled and picture is not None and picture["alpha"] >= 1 and front["alpha"] >= 1
             and not (loading and loading["visible"]))
    return filled, shown


def first_card(world, relay, hide_search):
    """The signed-in app starts; the heart is tapped as soon as the main screen is there. The seconds from the
    tap until the front card holds a candidate and until it shows (the searching screen slides away 0.8 s
    after its picture is in, as it always has), and the bytes the relay moved from the start to it."""
    relay.hide_search = hide_search
    relay.reset()
    world.start_app()
    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0,
                   timeout=60)
    tapped = time.monotonic()
    world.cmd(cmd="tap", name="heartButton")
    deadline = tapped + 300
    filled_after = None
    while time.monotonic() < deadline:
        world.allow_location()
        filled, shown = cards_state(world)
        if filled and filled_after is None:
            filled_after = time.monotonic() - tapped
        if shown:
            seconds = time.monotonic() - tapped
            moved = relay.up.moved + relay.down.moved
            world.stop_app()
            return filled_after, seconds, moved
        time.sleep(0.05)
    raise Failure("no card within 300 s")


def main():
    parser = argparse.ArgumentParser()
    for name in ("--app", "--server", "--config"):
        parser.add_argument(name, required=True)
    parser.add_argument("--members", type=int, default=int(os.environ.get("MEMBERS", "100000")))
    parser.add_argument("--rate-mbit", type=float, default=float(os.environ.get("RATE_MBIT", "20")))
    args = parser.parse_args()
    args.server_arg = ["--generate-members", str(args.members)]
    args.shots = None

    # Real time: the app's timers and animations run at their own pace, as on a phone.
    world = World(args, time_scale=1)
    try:
        print("load average %s; starting the server with %d generated members" % (
            open("/proc/loadavg").read().split(" ", 3)[:3], args.members), flush=True)
        started = time.monotonic()
        world.start_server()
        print("   ready after %.0f s" % (time.monotonic() - started), flush=True)
        world.announce_demo_recruits()
        service = world.config["matchServiceBase"]
        relay_port = 18480 + world.offset + 9
        relay = Relay(relay_port, int(service.rsplit(":", 1)[1]), args.rate_mbit * 1e6)
        relay.start()
        world.config["matchServiceBase"] = "http://127.0.0.1:%d" % relay_port
        world.write_config()
        # Signed in once; each measurement is a signed-in start of that app.
        world.start_app()
        sign_in(world)
        world.stop_app()
        print("%-22s %12s %12s %14s   %s" % ("path", "card filled", "card shown", "bytes moved", "load average"))
        for label, hide in (("the server's search", False), ("the user list", True)):
            filled, shown, moved = first_card(world, relay, hide)
            print("%-22s %10.2f s %10.2f s %14d   %s" % (label, filled, shown, moved,
                                                        " ".join(open("/proc/loadavg").read().split()[:3])),
                  flush=True)
        return 0
    except Failure as failure:
        print("FAILED:", failure, file=sys.stderr)
        world.describe_failure()
        return 1
    finally:
        world.close(keep=False)


if __name__ == "__main__":
    raise SystemExit(main())
