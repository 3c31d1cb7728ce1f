"""A member signs in, reaches the member site, invites a friend and writes to a match; then nothing the app
wrote, logged or was started with holds the member's password, the site token, the member site's
app-interface credential or the chat message, and every file the app wrote is its owner's alone."""
import base64
import hashlib
import os
import re
import sqlite3
import stat
import sys
import urllib.parse

from e2eharness import Failure, flow_arguments, run


def check(condition, what):
    if not condition:
        raise Failure(what)


# A site token as the member site issues it: 25 random bytes in base64.
TOKEN = re.compile(rb"[A-Za-z0-9+/]{34}==")

# What the member writes to the match: only the two of them and the service may read it.
MESSAGE = "Hemmelig hilsen 4471: vi møtes ved fontenen kl. 21"


def forms(secret):
    """The ways a secret may be written: as it is, percent-encoded (a URL, a form), in JSON, and inside an
    HTTP basic-authentication header."""
    raw = secret.encode()
    return {raw, urllib.parse.quote(secret, safe="").encode(), urllib.parse.quote_plus(secret).encode(),
            raw.replace(b"/", b"\\/")}


def escaped(text):
    """A chat text in the escaped 7-bit form the app sends it in."""
    out = ""
    for ch in text:
        code = ord(ch)
        if ch == "\\" or 0x80 <= code <= 0xFF:
            out += "\\%03o" % code
        elif code < 0x80:
            out += ch
        else:
            units = ch.encode("utf-16-be")
            out += "".join("\\u%02x%02x" % (units[i], units[i + 1]) for i in range(0, len(units), 2))
    return out


def sign_in(world):
    world.start_app()
    world.wait_for("the welcome screen", lambda: world.find("welcomeLoginButton"))
    world.cmd(cmd="tap", text="Logg inn med din Vakonett-konto")
    world.cmd(cmd="wait", seconds=0.5)
    world.cmd(cmd="type", name="usernameText", text=world.config["demoMemberEmail"])
    world.cmd(cmd="type", name="passwordText", text=world.config["demoMemberPassword"])
    world.cmd(cmd="tap", name="loginButton")
    world.wait_for("the terms", lambda: [a for a in world.alerts() if a["title"] == "Bruksvilkår"])
    world.cmd(cmd="alertButton", title="Godtar")
    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    # The hidden web sign-in has used the site token and the app-interface credential.
    world.wait_for("the web sign-in", lambda: (lambda v: v and not v["loading"] and v["title"])(
        world.web_view("loginWebView")))
    world.decline_recruiting()
    world.settle_recruits_check()


def invite_a_friend(world):
    world.cmd(cmd="tap", name="mainVerveButton")
    world.wait_for("the recruitment screen", lambda: world.find("giTilgangButton"))
    world.cmd(cmd="tap", name="giTilgangButton")
    table = world.wait_for("the contacts", lambda: (lambda t: t if t and t.get("children") else None)(
        world.find("contactsTable")), timeout=60)
    world.cmd(cmd="tap", id=first_cell(table)["id"])
    world.cmd(cmd="tap", name="nesteButton")
    world.wait_for("the message", lambda: world.find("fullforButton"))
    world.cmd(cmd="tap", name="fullforButton")
    sent = world.wait_for("the invitations' outcome", lambda: world.top_alert(), timeout=60)
    world.cmd(cmd="alertButton", index=0)
    return sent


def write_to_the_match(world):
    """From the cards' chat button to "Mine Matcher", the chat with the demo member's match, one message."""
    # The recruitment screen leaves by itself after the invitations; a screen still up is closed.
    try:
        world.wait_for("the recruitment screen to go", lambda: world.find("verveView") is None, timeout=10)
    except Failure:
        world.close_recruitment_screen()
    world.cmd(cmd="tap", name="heartButton")

    def chat_button():
        world.allow_location()
        button = world.find("matchChatButton")
        # The searching screen covers the cards until it is gone.
        return button if button and button.get("visible") and not world.find("loadingView") else None
    world.wait_for("the cards' chat button", chat_button, timeout=90)
    world.cmd(cmd="wait", seconds=0.5)
    hit = world.cmd(cmd="tap", name="matchChatButton")["hit"]
    check(hit.get("name") == "matchChatButton", "the chat button took the touch, not %s" % hit)
    world.wait_for("Mine Matcher", lambda: (world.find("myMatchesView") or {}).get("frame", {}).get("y") == 0)
    world.cmd(cmd="tap", name="matchCell")
    world.wait_for("the chat", lambda: (world.find("chatView") or {}).get("frame", {}).get("x") == 0)
    world.wait_for("the chat's message area", lambda: world.find("chatScrollView"))
    sent_before = world.server_requests("/php/sendMessage.php")
    world.cmd(cmd="type", name="chatMessageText", text=MESSAGE)
    world.cmd(cmd="tap", name="sendChatMessageButton")
    world.wait_for("the message at the service", lambda: world.server_requests("/php/sendMessage.php") > sent_before)

    def own_bubbles():
        area = world.find("chatScrollView") or {}
        return [c.get("text") for c in area.get("children", []) if c.get("name") == "ownBubble"]
    world.wait_for("the message on screen", lambda: MESSAGE in own_bubbles())


def first_cell(table):
    """The first row of the contacts table that a finger can reach."""
    def rows(node):
        if node.get("type") == "TableViewCell" and not node.get("hidden"):
            yield node
        for child in node.get("children", []):
            yield from rows(child)
    cells = list(rows(table))
    check(cells, "the contacts table shows contacts")
    return cells[0]


def written_files(world):
    app_dir = os.path.join(world.dir, "app")
    found = [app_dir]
    for base, dirs, files in os.walk(app_dir):
        found += [os.path.join(base, name) for name in dirs + files]
    return found


def site_tokens(world):
    """The fingerprints of every site token the member site has issued (it keeps no token itself)."""
    with sqlite3.connect(os.path.join(world.dir, "server", "vakonett.db")) as db:
        return {row[0] for row in db.execute("SELECT fingerprint FROM site_tokens")}


def holds_a_site_token(data, fingerprints):
    for text in (data, urllib.parse.unquote_to_bytes(data)):
        for candidate in TOKEN.findall(text):
            if hashlib.blake2b(candidate, digest_size=32).hexdigest() in fingerprints:
                return True
    return False


def secrets_flow(world):
    sign_in(world)
    invite_a_friend(world)
    write_to_the_match(world)
    cmdline = open("/proc/%d/cmdline" % world.app.pid, "rb").read()
    world.stop_app()

    fingerprints = site_tokens(world)
    check(fingerprints, "the member site issued a site token")
    config = world.config
    secrets = {
        "the password": forms(config["demoMemberPassword"]),
        "the app-interface credential": forms(config["appApiPassword"]) | {base64.b64encode(
            (config["appApiUser"] + ":" + config["appApiPassword"]).encode())},
        "the chat message": forms(MESSAGE) | forms(escaped(MESSAGE)),
    }
    places = {"the command line": cmdline}
    for path in written_files(world):
        if os.path.isfile(path):
            places[os.path.relpath(path, world.dir)] = open(path, "rb").read()
    for name in os.listdir(world.dir):
        if name.startswith("app-") and name.endswith(".log"):
            places[name] = open(os.path.join(world.dir, name), "rb").read()
    check(any(name.endswith("preferences.cbor") for name in places), "the app stored its preferences")

    leaks = []
    for place, data in places.items():
        for what, written in secrets.items():
            if any(form in data for form in written):
                leaks.append("%s in %s" % (what, place))
        if holds_a_site_token(data, fingerprints):
            leaks.append("the site token in %s" % place)
    check(not leaks, "secrets left in the clear: " + "; ".join(sorted(set(leaks))))

    open_to_others = {}
    for path in written_files(world):
        mode = stat.S_IMODE(os.lstat(path).st_mode)
        if mode != (0o700 if os.path.isdir(path) else 0o600):
            open_to_others[os.path.relpath(path, world.dir)] = oct(mode)
    check(not open_to_others, "every file the app wrote is its own, but not %s" % open_to_others)
    print("searched %d places for the password, the site token (%d issued), the app-interface credential and "
          "the chat message" % (len(places), len(fingerprints)))


if __name__ == "__main__":
    sys.exit(run(secrets_flow, flow_arguments()))
