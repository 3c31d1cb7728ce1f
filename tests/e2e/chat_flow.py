"""Two members, each in an app of their own, like each other and chat: the second is told of the match by
a banner within one poll, the first writes a message with Norwegian letters, an emoji and a backslash, and
the second, told by a push and an unread badge, reads exactly that text in the chat. The reply reaches the
first member's open chat through the push, before the chat's refresh would have fetched it."""
import http.cookiejar
import json
import os
import sys
import time
import urllib.parse
import urllib.request

from e2eharness import Failure, flow_arguments, limit, run

MESSAGE = "Hei på deg – ø 😀 \\ ok"
REPLY = "Hei Mats! Så gøy 😊"
# What the app logs when the open chat's 5 s refresh fetches, and when a message push has it fetch at once.
REFRESH_STEP = "refresh: the conversation fetches after 5 s"
PUSH_FETCH = "message push: the open conversation fetches now"


def check(condition, what):
    if not condition:
        raise Failure(what)


class Member:
    """A member speaking to the match service directly, with a cookie jar of their own (for the likes)."""

    def __init__(self, world, email, password):
        self.base = world.url("matchServiceBase")
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))
        self.id = self.get_json("/php/tarvik_login.php", email=email, password=password)["userID"]

    def get(self, path, **query):
        address = self.base + path + "?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote)
        with self.opener.open(address, timeout=30) as answer:
            return answer.read().decode("utf-8")

    def get_json(self, path, **query):
        return json.loads(self.get(path, **query))


def sign_in(app, email, password):
    app.start_app()
    app.wait_for("the welcome screen", lambda: app.find("welcomeLoginButton"))
    app.cmd(cmd="tap", text="Logg inn med din Vakonett-konto")
    app.cmd(cmd="wait", seconds=0.5)
    app.cmd(cmd="type", name="usernameText", text=email)
    app.cmd(cmd="type", name="passwordText", text=password)
    app.cmd(cmd="tap", name="loginButton")
    app.wait_for("the terms", lambda: [a for a in app.alerts() if a["title"] == "Bruksvilkår"], timeout=60)
    app.cmd(cmd="alertButton", title="Godtar")
    app.wait_for("the main screen", lambda: (app.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    app.decline_recruiting()
    app.settle_recruits_check()
    # The match poll starts with the main screen of a member whose profile is known; at a first sign-in the
    # main screen comes before the sign-in answer is read, so the poll starts at the next start.
    app.stop_app()
    app.start_app()
    app.wait_for("the main screen again", lambda: (app.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    app.settle_recruits_check()


def banner_text(app):
    banner = app.find("newMatchesView")
    if not banner or banner["frame"]["y"] < -1:
        return None
    label = next((c for c in banner.get("children", []) if c.get("name") == "newMatchLabel"), None)
    return label and label.get("text")


def cell_of(app, name):
    """The grid cell whose name label reads `name`."""
    grid = app.find("matchesView")
    for cell in (grid or {}).get("children", []):
        if any(c.get("text") == name for c in cell.get("children", [])):
            return cell
    return None


def badge_shown(app, name):
    cell = cell_of(app, name)

    def walk(node):
        if node.get("name") == "matchBadge":
            return not node["hidden"]
        return any(walk(c) for c in node.get("children", []))
    return bool(cell) and walk(cell)


def bubbles(app):
    area = app.find("chatScrollView") or {}
    return [(c["name"], c.get("text")) for c in area.get("children", []) if c.get("type") == "TextView"]


def app_log(app):
    with open(app.app_log.name, encoding="utf-8", errors="replace") as f:
        return f.read()


def chat_flow(world):
    # Both apps lie under a keyboard of the phone's height, so the chat is laid out above it.
    world.config["keyboardHeight"] = 216
    world.write_config()
    first, second = world, world.second_app(screen="320x568")
    second.config["keyboardHeight"] = 216
    second.write_config()
    shots = os.environ.get("VAKONETT_SCREENSHOTS")

    sign_in(first, world.config["demoMemberEmail"], world.config["demoMemberPassword"])
    sign_in(second, world.config["demoMember2Email"], world.config["demoMember2Password"])

    # Each likes the other; the second like is the match, which the liking app then records.
    mats = Member(world, world.config["demoMemberEmail"], world.config["demoMemberPassword"])
    sunniva = Member(world, world.config["demoMember2Email"], world.config["demoMember2Password"])
    mats.get("/php/addLike.php", fromid=mats.id, toid=sunniva.id)
    check(sunniva.get("/php/addLike.php", fromid=sunniva.id, toid=mats.id) == "ismatch", "the second like is a match")
    sunniva.get("/php/addMatch.php", userid1=sunniva.id, userid2=mats.id)

    # Within one poll (15 s on the app's clock) both are told; a banner stays about 5 s, so each is tapped as
    # soon as it shows, which opens "Mine Matcher".
    told = {}
    deadline = time.time() + limit(15 / world.time_scale + 20)
    while len(told) < 2 and time.time() < deadline:
        for app, text in ((second, "Du og Mats er en match!"), (first, "Du og Sunniva er en match!")):
            if app not in told and banner_text(app) == text:
                if shots and app is second:
                    app.cmd(cmd="wait", seconds=0.4)  # the slide-in
                    app.cmd(cmd="screenshot", path=os.path.join(shots, "chat-banner-320x568.png"))
                app.cmd(cmd="tap", name="newMatchesButton")
                told[app] = True
        time.sleep(0.1)
    check(second in told, "the second member saw the banner within one poll")
    check(first in told, "the first member saw the banner within one poll")
    for app in (first, second):
        app.wait_for("Mine Matcher", lambda: (app.find("myMatchesView") or {}).get("frame", {}).get("y") == 0)
    check(not badge_shown(second, "Mats"), "no unread badge before a message")

    # The first member opens the chat from "Mine Matcher" and writes.
    first.cmd(cmd="tap", id=cell_of(first, "Sunniva")["id"])
    first.wait_for("the chat", lambda: (first.find("chatView") or {}).get("frame", {}).get("x") == 0)
    first.wait_for("the chat's message area", lambda: first.find("chatScrollView"))
    first.cmd(cmd="type", name="chatMessageText", text=MESSAGE)
    first.cmd(cmd="tap", name="sendChatMessageButton")
    first.wait_for("the message on the service", lambda: [m for m in sunniva.get_json(
        "/php/getChatMessages.php", fromid=sunniva.id, toid=mats.id, matchid="") if m["fromID"] == mats.id])

    # The second member's poll shows the unread badge, and the push arrives.
    second.wait_for("the unread badge", lambda: badge_shown(second, "Mats"), timeout=15 / world.time_scale + 15)
    if shots:
        second.cmd(cmd="screenshot", path=os.path.join(shots, "chat-grid-badge-320x568.png"))
    second.wait_for("the push", lambda: "Ny melding fra Mats" in app_log(second), timeout=40)

    second.cmd(cmd="tap", id=cell_of(second, "Mats")["id"])
    second.wait_for("the chat", lambda: (second.find("chatView") or {}).get("frame", {}).get("x") == 0)
    second.wait_for("the message", lambda: ("partnerBubble", MESSAGE) in bubbles(second), timeout=20)
    check(not badge_shown(second, "Mats"), "the badge is gone once the chat is open")

    # A reply, seen on both sides. It reaches the first member's open chat by the push, before the chat's
    # 5 s refresh would have fetched it: it is sent just after a refresh step of the first app, and that
    # app logs no further step until the reply is on its screen.
    second.cmd(cmd="type", name="chatMessageText", text=REPLY)
    steps = app_log(first).count(REFRESH_STEP)
    first.wait_for("a refresh step of the open chat", lambda: app_log(first).count(REFRESH_STEP) > steps,
                   timeout=5 / world.time_scale + 15)
    steps = app_log(first).count(REFRESH_STEP)
    sent = time.monotonic()
    second.cmd(cmd="tap", name="sendChatMessageButton")
    deadline = time.monotonic() + limit(20)
    while ("partnerBubble", REPLY) not in bubbles(first):
        check(time.monotonic() < deadline, "the reply reached the first member's open chat")
        time.sleep(0.02)
    delivered = time.monotonic() - sent
    log = app_log(first)
    print("the reply reached the partner's open chat %.0f ms after the tap on send (refresh step: %.0f ms)"
          % (delivered * 1000, 5000 / world.time_scale))
    check(PUSH_FETCH in log, "the push had the open chat fetch at once")
    check(log.count(REFRESH_STEP) == steps, "the reply came before the chat's refresh fetched again")
    second.wait_for("the reply on screen", lambda: ("ownBubble", REPLY) in bubbles(second))
    check(("ownBubble", MESSAGE) in bubbles(first), "the first member's own message stays on screen")
    if shots:
        second.cmd(cmd="wait", seconds=0.5)
        first.cmd(cmd="wait", seconds=0.5)
        second.cmd(cmd="screenshot", path=os.path.join(shots, "chat-320x568.png"))
        first.cmd(cmd="screenshot", path=os.path.join(shots, "chat-375x667.png"))

    # Back at the grid the badge stays off.
    second.cmd(cmd="tap", name="chatBackArea")
    second.wait_for("the grid", lambda: (second.find("myMatchesView") or {}).get("frame", {}).get("x") == 0)
    second.cmd(cmd="wait", seconds=20)
    check(not badge_shown(second, "Mats"), "a message read is not reported again")


def main():
    return run(chat_flow, flow_arguments())


if __name__ == "__main__":
    sys.exit(main())
