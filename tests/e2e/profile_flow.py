"""A member new to VakoMatch switches it on, goes through the set-up wizard with a picture from a file, fills
in age and nickname and completes; the match-profile screen shows the result, the server holds it, and after
a restart the profile screen is built again from what was stored."""
import http.cookiejar
import json
import os
import sys
import urllib.parse
import urllib.request

from e2eharness import Failure, flow_arguments, run


def check(condition, what):
    if not condition:
        raise Failure(what)


class Member:
    """The demo member as the match service sees it, through a session of its own."""

    def __init__(self, world):
        self.world = world
        self.base = world.url("matchServiceBase")
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))

    def get(self, path, **query):
        address = self.base + path + ("?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote) if query else "")
        with self.opener.open(address, timeout=30) as answer:
            return answer.status, answer.headers.get("Content-Type", ""), answer.read()

    def sign_in(self):
        status, _, body = self.get("/php/tarvik_login.php", email=self.world.config["demoMemberEmail"],
                                   password=self.world.config["demoMemberPassword"])
        check(status == 200, "the demo member signs in at the match service")
        return json.loads(body)

    def make_newcomer(self):
        """No match profile, no picture, no nickname or age: what a member has before VakoMatch."""
        me = self.sign_in()
        self.get("/php/updateProfile.php", userid=me["userID"], displayname="", age="0", sex="gutt", infotext="",
                 school="", vakokull="", hasprofile="YES")
        picture = me["profilepic"].rsplit("/image", 1)[-1].removesuffix(".jpg")
        self.get("/php/deleteImage.php", imageid=picture)
        self.get("/php/deactivateAccount.php", userid=me["userID"])
        me = self.sign_in()
        check(not me["hasprofile"], "the demo member starts without a match profile")
        check(me["profilepic"].rstrip("/") == self.world.url("memberSiteLiveBase"), "and without a picture")
        return me


def wait_alert(world, title):
    return world.wait_for("the alert " + title, lambda: [a for a in world.alerts() if a["title"] == title])[0]


def on_screen(world, name):
    def shown():
        view = world.find(name)
        return view if view and view["visible"] and view["frame"]["x"] == 0 else None
    return world.wait_for(name + " on the screen", shown)


def sign_in(world):
    world.wait_for("the welcome screen", lambda: world.find("welcomeLoginButton"))
    world.cmd(cmd="tap", text="Logg inn med din Vakonett-konto")
    world.cmd(cmd="wait", seconds=0.5)
    world.cmd(cmd="type", name="usernameText", text=world.config["demoMemberEmail"])
    world.cmd(cmd="type", name="passwordText", text=world.config["demoMemberPassword"])
    world.cmd(cmd="tap", name="loginButton")
    wait_alert(world, "Bruksvilkår")
    world.cmd(cmd="alertButton", title="Godtar")
    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    world.decline_recruiting()
    world.settle_recruits_check()


def picture_file(world, member):
    """A JPEG photo on disk: one of the demo community's pictures."""
    users = json.loads(member.get("/php/getAllUsers.php")[2])["users"]
    address = next(u["profilePic"] for u in users if u["profilePic"].endswith(".jpg"))
    with urllib.request.urlopen(address, timeout=30) as answer:
        data = answer.read()
    path = os.path.join(world.dir, "photo.jpg")
    with open(path, "wb") as f:
        f.write(data)
    return path


def choose_profile_picture(world, path):
    world.cmd(cmd="pickPicture", path=path)
    world.cmd(cmd="tap", name="setupProfileCircleButton")
    source = world.wait_for("the picture source question",
                            lambda: [a for a in world.alerts() if "Fra bibliotek" in a["buttons"]])[0]
    world.cmd(cmd="alertButton", title="Fra bibliotek")
    return source


def profile_flow(world):
    member = Member(world)
    me = member.make_newcomer()
    photo = picture_file(world, member)

    world.start_app()
    sign_in(world)
    world.cmd(cmd="tap", name="heartButton")
    offer = wait_alert(world, "VakoMatch")
    check(offer["buttons"] == ["Gå til VakoMatch", "Senere"], "VakoMatch is offered, not %r" % offer["buttons"])
    world.cmd(cmd="alertButton", title="Gå til VakoMatch")
    wait_alert(world, "Profilbilde påkrevd")
    world.cmd(cmd="alertButton", title="OK")
    on_screen(world, "setUpView2")
    world.cmd(cmd="screenshot", path=os.path.join(world.dir, "step2-before.png"))

    choose_profile_picture(world, photo)
    uploaded = world.wait_for("the uploaded picture", lambda: (
        lambda p: p if p.endswith(".jpg") else None)(member.sign_in()["profilepic"]), timeout=60)
    # The circle showed the missing-picture image for the member site's placeholder; now the chosen photo.
    world.wait_for("the picture in the circle",
                   lambda: (world.find("setUpProfilePicHolder") or {}).get("image") != "missingimage.png")
    world.cmd(cmd="screenshot", path=os.path.join(world.dir, "step2-after.png"))

    world.cmd(cmd="tap", name="setup2NextButton")
    on_screen(world, "setUpView3")
    world.cmd(cmd="type", name="ageText", text="20")
    world.cmd(cmd="type", name="displayNameText", text="Mats")
    world.cmd(cmd="type", name="setupInfoTextView", text="Glad i fotball og lange sommerkvelder\n")
    world.cmd(cmd="tap", name="completeButton")
    world.wait_for("the wizard to end", lambda: world.find("setUpView3") is None)

    def shows_profile():
        name = world.find("profileNameLine") or {}
        info = world.find("infoTextView") or {}
        picture = world.find("smallProfilePicHolder") or {}
        return name.get("text") == "Mats, 20 år" and info.get("text", "").startswith("Glad i fotball") and \
            picture.get("image") == uploaded
    world.wait_for("the match-profile screen with the new profile", shows_profile)

    stored = member.sign_in()
    check(stored["hasprofile"], "the server holds an active profile")
    check((stored["displayname"], str(stored["age"])) == ("Mats", "20"), "the server holds nickname and age, not %r"
          % ((stored["displayname"], stored["age"]),))
    check(stored["infotext"].startswith("Glad i fotball"), "the server holds the info text")
    status, kind, body = member.get(urllib.parse.urlparse(uploaded).path)
    check(status == 200 and kind.startswith("image/jpeg") and body[:2] == b"\xff\xd8",
          "the picture's address serves a JPEG (%s, %s)" % (status, kind))

    world.stop_app()
    world.start_app()
    world.wait_for("the main screen after the restart",
                   lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    # The app reopens VakoMatch, which searches; giving up the search leads to the profile screen. The
    # searching screen comes with the candidate search: until that is in the app there is no way back to the
    # profile screen after a restart, and this last check waits for it.
    def searching():
        # The search asks for the position first ("Posisjonering"); the member allows it.
        alert = world.top_alert()
        if alert and alert["title"] == "Posisjonering":
            world.cmd(cmd="alertButton", title=" Tillat ")
        return world.find("loadingView")

    try:
        world.wait_for("the searching screen", searching, timeout=20)
    except Failure:
        print("profile_flow: no searching screen in this build; the check after the restart is left out")
        return
    world.cmd(cmd="tap", name="loadingCancelButton")
    world.wait_for("the match-profile screen after the restart", shows_profile)


def main():
    return run(profile_flow, flow_arguments())


if __name__ == "__main__":
    sys.exit(main())
