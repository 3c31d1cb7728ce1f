"""A member signs in with the demo account, reaches the main screen and a signed-in member page, finds
everything the app keeps private, signs out, and finds the e-mail address filled in at the next start."""
import os
import stat
import sys
import urllib.parse

from e2eharness import Failure, flow_arguments, run


def check(condition, what):
    if not condition:
        raise Failure(what)


def leave_an_earlier_run(world):
    """The data directory as an earlier version left it: open to everybody."""
    app_dir = os.path.join(world.dir, "app")
    os.makedirs(os.path.join(app_dir, "cache"))
    with open(os.path.join(app_dir, "analytics.jsonl"), "w"):
        pass
    os.chmod(os.path.join(app_dir, "analytics.jsonl"), 0o644)
    for path in (app_dir, os.path.join(app_dir, "cache")):
        os.chmod(path, 0o755)


def check_private(world):
    """Every directory the app keeps is 0700 and every file 0600, the picture cache's folders included."""
    app_dir = os.path.join(world.dir, "app")
    modes = {app_dir: stat.S_IMODE(os.lstat(app_dir).st_mode)}
    for base, dirs, files in os.walk(app_dir):
        for name in dirs + files:
            path = os.path.join(base, name)
            modes[path] = stat.S_IMODE(os.lstat(path).st_mode)
    open_to_others = {os.path.relpath(p, app_dir): oct(m) for p, m in modes.items()
                      if m != (0o700 if os.path.isdir(p) else 0o600)}
    check(not open_to_others, "the app's files are its own, but not %s" % open_to_others)
    names = {os.path.relpath(p, app_dir) for p in modes}
    for kept in ("preferences.cbor", "push-installation.json", "analytics.jsonl", "cache/pictures/data8"):
        check(kept in names, "the app keeps %s (it has %s)" % (kept, sorted(names)))


def statuses(world, path):
    """The statuses the server has logged so far for `path`."""
    with open(os.path.join(world.dir, "server.log")) as log:
        return [line.split()[-1] for line in log if (" " + path + " ") in line]


def check_session_started(world):
    """A fresh sign-in starts what a signed-in start starts, each request carrying the member's id."""
    world.wait_for("the match poll", lambda: "200" in statuses(world, "/php/getMyMatches.php"))
    world.wait_for("the device registration", lambda: statuses(world, "/php/updateDeviceToken.php"))
    for path in ("/php/getMyMatches.php", "/php/updateDeviceToken.php", "/php/encryptUserId.php"):
        answered = statuses(world, path)
        check(all(s == "200" for s in answered), "%s is answered 200 every time, not %s" % (path, answered))


def web_engine_of(world):
    """What of WebEngine the app has: its library loaded, and Chromium's processes started by it."""
    pid = world.app.pid
    found = []
    with open("/proc/%d/maps" % pid) as maps:
        if "libQt6WebEngineCore" in maps.read():
            found.append("its library")
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as status:
                fields = status.read().rsplit(")", 1)[1].split()
            if entry.isdigit() and int(fields[1]) == pid:
                with open("/proc/%s/comm" % entry) as comm:
                    if "WebEngine" in comm.read():
                        found.append("process %s" % entry)
        except (OSError, IndexError, ValueError):
            continue
    return found


def sign_in_flow(world):
    email = world.config["demoMemberEmail"]
    password = world.config["demoMemberPassword"]
    # The member's site name, as the member site will greet them.
    login = world.get_json(world.url("matchServiceBase") + "/php/tarvik_login.php?email=%s&password=%s" % (
        urllib.parse.quote(email, safe=""), urllib.parse.quote(password, safe="")))
    users = world.get_json(world.url("matchServiceBase") + "/php/getAllUsers.php")["users"]
    site_name = next(u["userName"] for u in users if u["userId"] == login["userID"])

    leave_an_earlier_run(world)
    world.start_app()
    world.wait_for("the welcome screen", lambda: world.find("welcomeLoginButton"))
    check(not web_engine_of(world), "no web engine behind the welcome screen, but %s" % web_engine_of(world))
    world.cmd(cmd="tap", text="Logg inn med din Vakonett-konto")
    world.cmd(cmd="wait", seconds=0.5)
    world.cmd(cmd="type", name="usernameText", text=email)
    world.cmd(cmd="type", name="passwordText", text=password)
    world.cmd(cmd="tap", name="loginButton")

    terms = world.wait_for("the terms", lambda: [a for a in world.alerts() if a["title"] == "Bruksvilkår"])
    check(terms[0]["buttons"] == ["Godtar", "Godtar ikke", "Les på nett"], "the terms offer their three answers")
    world.cmd(cmd="alertButton", title="Godtar")

    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    news = world.wait_for("the news page", lambda: (lambda v: v if v and not v["loading"] and v["title"] else None)(
        world.web_view("mainNewsView")))
    check(news["url"].startswith(world.url("publicSiteBase")), "the news page comes from the public site")
    # The hidden web sign-in has left the member site's session cookie.
    world.wait_for("the web sign-in", lambda: (lambda v: v and not v["loading"] and v["title"])(
        world.web_view("loginWebView")))
    world.decline_recruiting()
    world.settle_recruits_check()
    check_session_started(world)

    world.cmd(cmd="tap", name="sideMenuButton")
    world.cmd(cmd="wait", seconds=0.5)
    world.cmd(cmd="tap", text="  Profil")
    profile = world.wait_for("the member's profile page", lambda: (
        lambda v: v if v and v["url"].endswith("/profile/view") and not v["loading"] and v["title"] else None)(
        world.web_view("mainNewsView")))
    check(site_name in profile["title"], "the profile page greets %s, not %r" % (site_name, profile["title"]))
    check(not profile["title"].startswith("Logg inn"), "the member page is signed in")
    world.cmd(cmd="screenshot", path=world.dir + "/profile.png")
    check_private(world)

    world.cmd(cmd="tap", name="sideMenuButton")
    world.cmd(cmd="wait", seconds=0.5)
    # "  Logg ut" is the last entry: scroll the menu up to it.
    world.cmd(cmd="drag", **{"from": {"x": 100, "y": 550}, "to": {"x": 100, "y": 150}, "seconds": 0.4})
    world.cmd(cmd="wait", seconds=1)
    world.cmd(cmd="tap", text="  Logg ut")
    world.wait_for("the sign-out question", lambda: [a for a in world.alerts() if a["title"] == "Logg ut"])
    world.cmd(cmd="alertButton", title="Logg ut")
    status = world.wait_app_exit()
    check(status == 0, "the app ends with status 0 after signing out, not %s" % status)
    world.stop_app()

    world.start_app()
    world.wait_for("the welcome screen again", lambda: world.find("welcomeLoginButton"))
    check((world.find("mainScroll") or {}).get("frame", {}).get("x") != 0, "no main screen after sign-out")
    world.cmd(cmd="tap", text="Logg inn med din Vakonett-konto")
    field = world.wait_for("the sign-in view", lambda: world.find("usernameText"))
    check(field.get("text") == email, "the e-mail is filled in, not %r" % field.get("text"))


def main():
    return run(sign_in_flow, flow_arguments())


if __name__ == "__main__":
    sys.exit(main())
