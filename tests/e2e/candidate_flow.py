"""The demo member searches from Oslo for girls: the cards show girls of the community with their distances,
a touch opens a card's full profile with its picture strip; dragging one picture right is a like, another
left a dislike, and the server records both; liking a member who already liked him is a match (the match
screen, the server's record, her push queue); the girl he is matched with already never comes as a card; after a
restart neither decided member comes back. The cards come in the order of the server's candidate search, or,
with --server-arg=--without-candidate-search, in the user list's order as the app filters it.

With --shots DIR the run also leaves screenshots of the searching screen, a card mid-drag, the full profile
and the match screen there, named by the screen size."""
import json
import math
import os
import re
import socket
import sqlite3
import threading
import time
import urllib.parse
import urllib.request

from e2eharness import Failure, flow_arguments, run
from profile_flow import Member, check, sign_in


def front_card(world, names):
    """The number of the card in front once it shows one of `names` with its picture, the searching screen
    gone; None before."""
    heart = world.find("heartView")
    loading = world.find("loadingView")
    if not heart or (loading and loading["visible"]):
        return None
    cards = [c for c in heart.get("children", []) if c.get("name") in ("pic1View", "pic2View")]
    if not cards:
        return None
    front = cards[-1]  # the later subview lies in front
    number = front["name"][3]
    picture = next((c for c in front["children"] if c.get("name") == "profilePic" + number), None)
    name = next((c.get("text") for c in front["children"] if c.get("name") == "nameLabel" + number), None)
    if not picture or picture["alpha"] < 1 or front["alpha"] < 1 or name not in names:
        return None
    return number


def tap_below_the_fold(world, name):
    """Taps a view of the profile screen, scrolling it up first where the screen is too low to show it."""
    width, height = (int(n) for n in world.screen.split("x"))
    for _ in range(4):
        try:
            return world.cmd(cmd="tap", name=name)
        except Failure as failure:
            if "not on screen" not in str(failure):
                raise
        world.cmd(cmd="swipe", x=width / 2, y=height / 2, direction="up", distance=150, seconds=0.3)
        world.cmd(cmd="wait", seconds=0.5)
    raise Failure(name + " stays out of reach")


def drag(world, card, dx, seconds=0.4):
    frame = world.find("profilePic" + card)["frame"]
    x = frame["x"] + frame["width"] / 2
    y = frame["y"] + frame["height"] / 2
    world.cmd(cmd="drag", **{"from": {"x": x, "y": y}, "to": {"x": x + dx, "y": y}, "seconds": seconds, "steps": 12})


def km(lat1, lon1, lat2, lon2):
    rad = math.pi / 180
    h = (math.sin((lat2 - lat1) * rad / 2) ** 2
         + math.cos(lat1 * rad) * math.cos(lat2 * rad) * math.sin((lon2 - lon1) * rad / 2) ** 2)
    return 2 * 6371.0088 * math.asin(math.sqrt(h))


def register_push(world, member):
    """Gives the member a push installation, as her phone would when she signed in. The community's members
    cannot sign in (nobody knows their passwords), so the installation goes into the server's store."""
    headers = {"Content-Type": "application/json", "X-Push-Application-Id": world.config["pushApplicationId"],
               "X-Push-Client-Key": world.config["pushClientKey"]}
    body = json.dumps({"deviceToken": "ab" * 32, "deviceType": "desktop", "badge": 0}).encode()
    request = urllib.request.Request(world.url("pushBackendBase") + "/push/installations", body, headers)
    installation = json.loads(urllib.request.urlopen(request, timeout=30).read())["installationId"]
    db = sqlite3.connect(os.path.join(world.dir, "server", "vakonett.db"), timeout=30)
    try:
        with db:
            db.execute("UPDATE members SET installation_id = ? WHERE id = ?", (installation, int(member["userId"])))
    finally:
        db.close()

    def notifications():
        address = world.url("pushBackendBase") + "/push/installations/%s/notifications?wait=0" % installation
        with urllib.request.urlopen(urllib.request.Request(address, headers=headers), timeout=30) as reply:
            return json.loads(reply.read())["notifications"]
    return notifications


def likes_him(world, member, me):
    db = sqlite3.connect(os.path.join(world.dir, "server", "vakonett.db"), timeout=30)
    try:
        with db:
            db.execute("INSERT INTO verdicts (from_id, to_id, verdict, created_at) VALUES (?, ?, 'like', 0) "
                       "ON CONFLICT (from_id, to_id) DO UPDATE SET verdict = 'like'", (int(member["userId"]), int(me)))
    finally:
        db.close()


def verdicts(world, me):
    db = sqlite3.connect(os.path.join(world.dir, "server", "vakonett.db"))
    try:
        rows = db.execute("SELECT to_id, verdict FROM verdicts WHERE from_id = ?", (int(me),)).fetchall()
    finally:
        db.close()
    return {(str(to), verdict) for to, verdict in rows}


class Shots:
    """Screenshots named by the screen size, when a directory is given; the mid-drag one through a second
    driver connection while the first one drags."""

    def __init__(self, world, directory):
        self.world = world
        self.directory = directory

    def take(self, name):
        if self.directory:
            self.world.cmd(cmd="screenshot", path=self.path(name))

    def path(self, name):
        return os.path.join(self.directory, "%s-%s.png" % (name, self.world.screen))

    def during(self, name, after, action):
        if not self.directory:
            return action()
        def shoot():
            time.sleep(after)
            with socket.create_connection(("127.0.0.1", self.world.driver_port), timeout=30) as sock:
                sock.sendall((json.dumps({"cmd": "screenshot", "path": self.path(name)}) + "\n").encode())
                sock.makefile().readline()
        thread = threading.Thread(target=shoot)
        thread.start()
        try:
            return action()
        finally:
            thread.join()


def candidate_flow(world, args):
    world.screen = args.screen
    shots = Shots(world, args.shots)
    demo = Member(world)
    me = demo.sign_in()["userID"]
    users = json.loads(demo.get("/php/getAllUsers.php")[2])["users"]
    girls = {u["displayName"] for u in users if u["sex"] == "jente"}
    boys = {u["displayName"] for u in users if u["sex"] == "gutt"}
    girl_names = girls - boys
    # A member he is matched with already is no candidate: the cards start with the first girl after those.
    matched = {str(m["userID"]) for m in json.loads(demo.get("/php/getMyMatches.php", userid=me)[2])}
    check(matched, "the demo member starts with a match")
    here = world.config["location"]
    if "--without-candidate-search" in args.server_arg:
        candidate_girls = [u for u in users if u["sex"] == "jente" and str(u["userId"]) not in matched]
    else:
        # Nearest first, as the search the app asks answers for where the app is.
        page = demo.get("/php/getCandidates.php", userid=me, lat="%.6f" % here["latitude"],
                        lon="%.6f" % here["longitude"], sex="jente", distance="200.000000", kull="Alle",
                        school="Alle skoler", limit="20", cursor="")
        candidate_girls = json.loads(page[2])["candidates"]
        check(len(candidate_girls) >= 4 and not {str(u["userId"]) for u in candidate_girls} & matched,
              "the search leaves out the member's matches: %r" % candidate_girls)
        # The nearest girl is not always one of those the demo community made like him: she does now.
        likes_him(world, candidate_girls[0], me)
    width = int(world.screen.split("x")[0])

    world.start_app()
    sign_in(world)

    # A boy's first search looks for girls: the default waits until the member is known. The member then
    # confirms girls on the profile screen and searches again with "SØK", from the first candidate.
    world.cmd(cmd="tap", name="heartButton")

    def searching():
        world.allow_location()
        screen = world.find("loadingView")
        return screen and screen["frame"]["y"] == 0
    world.wait_for("the searching screen", searching)
    world.cmd(cmd="wait", seconds=0.3)  # the member's picture fades in
    shots.take("searching")
    world.wait_for("a girl's card at the first search", lambda: front_card(world, girl_names), timeout=90)
    world.cmd(cmd="tap", name="matchSettingsButton")
    world.wait_for("the profile screen", lambda: (world.find("smallGirlButton") or {}).get("visible"))
    world.cmd(cmd="wait", seconds=1)
    tap_below_the_fold(world, "smallGirlButton")
    world.cmd(cmd="tap", name="mainSearchButton")
    card = world.wait_for("a girl's card", lambda: front_card(world, girl_names), timeout=90)

    # The front card is the list's first girl, with her age and distance from here.
    first_name = world.find("nameLabel" + card)["text"]
    first = candidate_girls[0]
    check(first["displayName"] == first_name, "the first card is the list's first unmatched girl: " + first_name)
    details = world.find("detailsLabel" + card)["text"]
    shown = re.fullmatch(r"(\d+) år, (\d+) Km unna", details)
    check(shown and int(shown.group(1)) == int(first["age"]), "the card shows her age: " + details)
    distance = km(here["latitude"], here["longitude"], float(first["lat"]), float(first["lon"]))
    check(abs(int(shown.group(2)) - distance) <= 1, "the card shows her distance (%.1f km): %s" % (distance, details))

    # A touch without moving opens her full profile with the picture strip; its close button closes it.
    world.cmd(cmd="tap", name="profilePic" + card)
    world.wait_for("the picture strip", lambda: world.find("profGalleryScroll"))
    world.cmd(cmd="wait", seconds=1)
    shots.take("profile")
    world.cmd(cmd="tap", name="closeProfileButton")
    world.wait_for("the profile to close", lambda: world.find("rmTitleLabel")["text"] == "VakoMatch"
                   and (world.find("profGalleryScroll") or {"alpha": 0})["alpha"] == 0)
    world.wait_for("her card again", lambda: front_card(world, {first_name}) == card)
    world.cmd(cmd="wait", seconds=1)

    # She already likes him: a drag right past a quarter of the width is a like, and a match.
    her_notifications = register_push(world, first)
    # (For the picture, a slower and longer drag, so that the tick shows beside the picture mid-way.)
    if args.shots:
        shots.during("drag", 1.7, lambda: drag(world, card, width * 0.7, seconds=8))
    else:
        drag(world, card, width / 4 + 30)
    world.wait_for("the match screen", lambda: (world.find("matchView") or {}).get("frame", {}).get("y") == 0)
    check(world.find("matchTitle")["text"] == "Du og %s er en match!" % first_name, "the match screen names her")
    world.cmd(cmd="wait", seconds=1)
    shots.take("match")
    world.cmd(cmd="tap", name="closeMatchButton")
    world.wait_for("the match screen to close", lambda: world.find("matchView") is None)

    # The next girl: a drag left is a dislike.
    rest = girl_names - {first_name}
    card = world.wait_for("the next card", lambda: front_card(world, rest))
    second_name = world.find("nameLabel" + card)["text"]
    second = candidate_girls[1]
    check(second["displayName"] == second_name, "the next card is the list's next girl: " + second_name)
    drag(world, card, -(width / 4 + 30))

    world.wait_for("the server's record of both verdicts", lambda: {
        (str(first["userId"]), "like"), (str(second["userId"]), "dislike")} <= verdicts(world, me))
    matches = json.loads(demo.get("/php/getMyMatches.php", userid=me)[2])
    check(any(str(first["userId"]) in (str(m.get("userID1")), str(m.get("userID2"))) for m in matches),
          "the server holds the match: %r" % matches)
    world.wait_for("\"Ny match!\" in her push queue",
                   lambda: [n for n in her_notifications() if n["title"] == "Ny match!"])

    # A new process: the first two girls after the match were decided, so the next search starts with the
    # two after them.
    world.stop_app()
    world.start_app()
    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    world.settle_recruits_check()
    world.cmd(cmd="tap", name="heartButton")
    card = world.wait_for("a card after the restart", lambda: front_card(world, girl_names), timeout=90)
    others = [u["displayName"] for u in candidate_girls[2:4]]
    on_cards = [world.find("nameLabel" + n)["text"] for n in (card, "1" if card == "2" else "2")]
    check(on_cards == others, "the search goes on with the next two girls: %r, not %r" % (
        on_cards, [first_name, second_name]))


def main():
    args = flow_arguments(with_screens=True)
    return run(lambda world: candidate_flow(world, args), args)


if __name__ == "__main__":
    raise SystemExit(main())
