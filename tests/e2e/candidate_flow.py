"""The demo member searches from Oslo, likes one candidate by dragging the picture right and dislikes
another by dragging left; a like of a member who already liked him is a match (screen, record, push);
after a restart neither decided member comes back."""
import argparse
import http.cookiejar
import json
import os
import sqlite3
import urllib.parse
import urllib.request

from e2eharness import Failure, run


def check(condition, what):
    if not condition:
        raise Failure(what)


def sign_in(world):
    world.wait_for("the welcome screen", lambda: world.find("welcomeLoginButton"))
    world.cmd(cmd="tap", text="Logg inn med din Vakonett-konto")
    world.cmd(cmd="wait", seconds=0.5)
    world.cmd(cmd="type", name="usernameText", text=world.config["demoMemberEmail"])
    world.cmd(cmd="type", name="passwordText", text=world.config["demoMemberPassword"])
    world.cmd(cmd="tap", name="loginButton")
    world.wait_for("the terms", lambda: [a for a in world.alerts() if a["title"] == "Bruksvilkår"])
    world.cmd(cmd="alertButton", title="Godtar")
    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0)


def front_card(world):
    """The number of the card in front (the later one in the matching view's order), once its picture shows."""
    heart = world.find("heartView")
    if not heart or (world.find("loadingView") or {}).get("visible"):
        return None
    cards = [c for c in heart.get("children", []) if c.get("name") in ("pic1View", "pic2View")]
    if not cards:
        return None
    front = cards[-1]
    picture = next((c for c in front["children"] if c.get("name", "").startswith("profilePic")), None)
    if not picture or picture["alpha"] < 1 or front["alpha"] < 1:
        return None
    return front["name"][3]


def search(world):
    """Opens VakoMatch and waits for the first card (granting location use the first time)."""
    world.cmd(cmd="tap", name="heartButton")

    def ready():
        for alert in world.alerts():
            if alert["title"] == "Posisjonering":
                world.cmd(cmd="alertButton", title=" Tillat ")
        return front_card(world)
    return world.wait_for("the first card", ready, timeout=60)


def drag(world, card, dx):
    picture = world.find("profilePic" + card)
    frame = picture["frame"]
    x = frame["x"] + frame["width"] / 2
    y = frame["y"] + frame["height"] / 2
    world.cmd(cmd="drag", **{"from": {"x": x, "y": y}, "to": {"x": x + dx, "y": y}, "seconds": 0.4, "steps": 8})


def name_on(world, card):
    return world.find("nameLabel" + card)["text"]


def register_push(world, member):
    """Signs the member in with a cookie of its own and gives it a push installation, as its phone would."""
    jar = http.cookiejar.CookieJar()
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
    base = world.url("matchServiceBase")
    email = member["userName"] + "@medlem.vakonett.test"
    query = urllib.parse.urlencode({"email": email, "password": world.config["demoMemberPassword"]})
    login = json.loads(opener.open(base + "/php/tarvik_login.php?" + query, timeout=30).read())
    check(login.get("userID") == member["userId"], "the liker signs in")
    headers = {"Content-Type": "application/json", "X-Push-Application-Id": world.config["pushApplicationId"],
               "X-Push-Client-Key": world.config["pushClientKey"]}
    body = json.dumps({"deviceToken": "ab" * 32, "deviceType": "desktop", "badge": 0}).encode()
    request = urllib.request.Request(world.url("pushBackendBase") + "/push/installations", body, headers)
    installation = json.loads(urllib.request.urlopen(request, timeout=30).read())["installationId"]
    query = urllib.parse.urlencode({"userid": member["userId"], "devicetoken": installation})
    answer = opener.open(base + "/php/updateDeviceToken.php?" + query, timeout=30).read().decode()
    check(answer == "SUCCESS", "the liker's device is registered: " + answer)
    return installation, headers


def verdicts(world):
    db = sqlite3.connect(os.path.join(world.dir, "server", "vakonett.db"))
    try:
        return db.execute("SELECT from_id, to_id, verdict FROM verdicts").fetchall()
    finally:
        db.close()


def candidate_flow(world):
    base = world.url("matchServiceBase")
    users = world.get_json(base + "/php/getAllUsers.php")["users"]
    demo = world.get_json(base + "/php/tarvik_login.php?" + urllib.parse.urlencode(
        {"email": world.config["demoMemberEmail"], "password": world.config["demoMemberPassword"]}))
    me = demo["userID"]

    world.start_app()
    sign_in(world)
    card = search(world)
    world.cmd(cmd="screenshot", path=os.path.join(world.dir, "cards.png"))

    # The first candidate (the list's first girl) already likes the demo member.
    first_name = name_on(world, card)
    first = next(u for u in users if u["sex"] == "jente" and u["displayName"] == first_name)
    details = world.find("detailsLabel" + card)["text"]
    check(details.endswith("Km unna") or details.endswith("år"), "the card shows age and distance: " + details)
    installation, push_headers = register_push(world, first)
    width = int(world.screen.split("x")[0])
    drag(world, card, width / 4 + 30)
    world.wait_for("the match screen", lambda: world.find("matchTitle"))
    check(world.find("matchTitle")["text"] == "Du og %s er en match!" % first_name, "the match screen names her")
    world.cmd(cmd="wait", seconds=1)
    world.cmd(cmd="tap", name="closeMatchButton")
    world.cmd(cmd="wait", seconds=1.5)

    card = world.wait_for("the next card", lambda: front_card(world))
    second_name = name_on(world, card)
    drag(world, card, -(width / 4 + 30))
    world.cmd(cmd="wait", seconds=1.5)

    second = None
    def recorded():
        rows = verdicts(world)
        mine = {(str(to), v) for f, to, v in rows if str(f) == me}
        nonlocal second
        second = next((u for u in users if (u["userId"], "dislike") in mine and u["displayName"] == second_name),
                      None)
        return (first["userId"], "like") in mine and second
    world.wait_for("the server's record of both verdicts", recorded)
    matches = world.get_json(base + "/php/getMyMatches.php?userid=" + me)
    check(any(first["userId"] in (str(m.get("userID1")), str(m.get("userID2")), str(m.get("userID")))
              for m in matches), "the server holds the match")
    request = urllib.request.Request(
        world.url("pushBackendBase") + "/push/installations/%s/notifications?wait=0" % installation,
        headers=push_headers)
    notes = json.loads(urllib.request.urlopen(request, timeout=30).read())["notifications"]
    check(any(n["title"] == "Ny match!" for n in notes), "her push queue holds \"Ny match!\": %r" % notes)

    # A new process: the decided members stay out of the search.
    world.stop_app()
    world.start_app()
    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    card = search(world)
    seen = set()
    for _ in range(3):
        seen.add(name_on(world, card))
        drag(world, card, -(width / 4 + 30))
        world.cmd(cmd="wait", seconds=1.5)
        card = world.wait_for("the next card", lambda: front_card(world))
    # Names may repeat in the community; a name is telling when one girl alone has it.
    def unique(name):
        return sum(1 for u in users if u["sex"] == "jente" and u["displayName"] == name) == 1
    for name, what in ((first_name, "liked"), (second_name, "disliked")):
        if unique(name):
            check(name not in seen, "the %s member %s does not come back: %r" % (what, name, seen))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--config", required=True)
    return run(candidate_flow, parser.parse_args())


if __name__ == "__main__":
    raise SystemExit(main())
