"""A member new to VakoMatch adds gallery pictures in the set-up wizard against the reference server: the busy
overlay covers the screen while an upload is under way, an upload the service never answers is reported and
leaves the slot empty, the next one takes slot 2 at the service; then the cohort and school pickers choose."""
import datetime
import os
import signal
import sys

from e2eharness import Failure, flow_arguments, run
from profile_flow import Member, check, on_screen, picture_file, sign_in, wait_alert


def caption(world, n):
    return (world.find("gallSubButton%d" % n) or {}).get("title")


def choose_gallery_picture(world, photo, slot):
    world.cmd(cmd="pickPicture", path=photo)
    world.cmd(cmd="tap", name="gallButton%d" % slot)
    source = wait_alert(world, "Bildegalleri")
    check(source["buttons"][0] == "Avbryt" and source["buttons"][-1] == "Fra bibliotek",
          "the source question offers the library, not %r" % source["buttons"])
    world.cmd(cmd="alertButton", title="Fra bibliotek")


class ServiceHeld:
    """The reference server stopped (its connections stay open and silent) while the block runs."""

    def __init__(self, world):
        self.pid = world.server.pid

    def __enter__(self):
        os.kill(self.pid, signal.SIGSTOP)

    def __exit__(self, *_):
        os.kill(self.pid, signal.SIGCONT)


def gallery_flow(world):
    member = Member(world)
    me = member.make_newcomer()
    for image in me.get("images") or []:
        member.get("/php/deleteImage.php", imageid=image["imageID"])
    photo = picture_file(world, member)

    world.start_app()
    sign_in(world)
    world.cmd(cmd="tap", name="heartButton")
    wait_alert(world, "VakoMatch")
    world.cmd(cmd="alertButton", title="Gå til VakoMatch")
    wait_alert(world, "Profilbilde påkrevd")
    world.cmd(cmd="alertButton", title="OK")
    on_screen(world, "setUpView2")

    with ServiceHeld(world):
        choose_gallery_picture(world, photo, 1)
        world.wait_for("the busy overlay", lambda: world.find("bigAIView"))
        check((world.find("bigAILabel") or {}).get("text") == "Laster opp", "the overlay says Laster opp")
        world.cmd(cmd="screenshot", path=os.path.join(world.dir, "busy.png"))
    world.wait_for("the overlay to go", lambda: world.find("bigAIView") is None, timeout=60)
    world.wait_for("slot 1 to show the picture", lambda: caption(world, 1) == "Slett", timeout=30)
    check([i["tag"] for i in member.sign_in()["images"]] == [1], "the service holds the first picture as tag 1")

    # The service never answers: after the time-out the member is told and slot 2 stays empty.
    with ServiceHeld(world):
        choose_gallery_picture(world, photo, 2)
        world.wait_for("the failure alert",
                       lambda: [a for a in world.alerts() if a["title"] == "Opplasting mislyktes"], timeout=60)
    world.cmd(cmd="alertButton", title="OK")
    world.wait_for("the overlay to go", lambda: world.find("bigAIView") is None)
    check(caption(world, 2) == "Legg til bilde", "the failed picture is not in slot 2")

    choose_gallery_picture(world, photo, 2)
    world.wait_for("slot 2 to show the picture", lambda: caption(world, 2) == "Slett", timeout=60)
    check(sorted(i["tag"] for i in member.sign_in()["images"]) == [1, 2], "the service holds tags 1 and 2")

    world.cmd(cmd="tap", name="setup2NextButton")
    on_screen(world, "setUpView3")
    world.cmd(cmd="tap", name="bigKullButton")
    on_screen(world, "kullView")
    world.cmd(cmd="screenshot", path=os.path.join(world.dir, "cohorts.png"))
    next_year = str(datetime.date.today().year + 1)
    world.cmd(cmd="tap", text=next_year)
    world.wait_for("the cohort picker to close", lambda: world.find("kullView") is None)
    check(world.find("bigKullButton")["title"] == "Vako " + next_year, "the chosen cohort titles the button")
    world.cmd(cmd="tap", name="bigSchoolButton")
    on_screen(world, "schoolView")
    world.cmd(cmd="tap", text="Oslo katedralskole")
    world.wait_for("the school picker to close", lambda: world.find("schoolView") is None)
    check(world.find("bigSchoolButton")["title"] == "Oslo katedralskole", "the chosen school titles the button")


def main():
    return run(gallery_flow, flow_arguments())


if __name__ == "__main__":
    sys.exit(main())
