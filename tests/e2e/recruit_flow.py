"""The demo member opens "verv venner", grants access to a vCard file of 30 contacts with awkward numbers,
ticks three of those the service lets him invite, edits the text and sends; the server's outbox holds the
three invitations with the text. Then one invited friend joins (the server's test hook), and after a restart
the recruits check shows the news screen with the right remainder, and the history lists the recruit.

With --shots DIR the run also leaves screenshots of the pages, the contacts, the message panel, the news
screen and the history there, named by the screen size."""
import json
import os
import re
import urllib.parse
import urllib.request

from e2eharness import Failure, flow_arguments, run
from profile_flow import Member, check, sign_in

# Names sort before the community's, so the ticked ones are near the top of the table.
FRIENDS = [
    ("Aase", "Berg", "+47 412 34 567"),
    ("Birk", "Dahl", "0047 92004712"),
    ("Cecilie", "Ås", "(+47) 934-56-789"),
    ("Didrik", "Lie", "22 12 34 56"),  # a landline: never offered
    ("Eirin", "Moe", "+46 70 123 45 67"),  # abroad: never offered
]
FILLERS = ["Fredrik", "Gunn", "Halvor", "Ida", "Jon", "Kari", "Lars", "Maja", "Nils", "Oda", "Pål", "Rune",
           "Siri", "Tor", "Ulla", "Vegard", "Wenche", "Yngve", "Zara", "Øyvind", "Åse", "Ørjan", "Ellen",
           "Hedda", "Trond"]


def vcard_file(path, member_phones):
    """30 contacts: the five above, two members of the community (the service leaves them out), and fillers
    with numbers written in every way people write them."""
    people = list(FRIENDS)
    people += [("Medlem", "En", member_phones[0]), ("Medlem", "To", "+47 " + member_phones[1])]
    for i, name in enumerate(FILLERS[:30 - len(people)]):
        number = "4%07d" % (1234567 + 7919 * i)
        written = [number, "+47 " + number, "0047" + number, number[:3] + " " + number[3:5] + " " + number[5:]][i % 4]
        people.append((name, "Hansen", written))
    with open(path, "w", encoding="utf-8") as f:
        for first, last, phone in people:
            f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:%s;%s;;;\r\nFN:%s %s\r\nTEL;TYPE=CELL:%s\r\nEND:VCARD\r\n"
                    % (last, first, first, last, phone))


def digits(phone):
    d = re.sub(r"\D", "", phone)
    return d[2:] if d.startswith("47") and len(d) == 10 else d[4:] if d.startswith("0047") else d


def test_hook(world, path, **query):
    address = world.url("matchServiceBase") + path + "?" + urllib.parse.urlencode(query)
    with urllib.request.urlopen(address, timeout=30) as answer:
        return json.loads(answer.read())


def recruit_flow(world, args):
    world.screen = args.screen
    shot = (lambda name: world.cmd(cmd="screenshot", path=os.path.join(args.shots, "%s-%s.png" % (
        name, world.screen)))) if args.shots else (lambda name: None)
    demo = Member(world)
    me = demo.sign_in()["userID"]
    users = json.loads(demo.get("/php/getAllUsers.php")[2])["users"]
    contacts = os.path.join(world.dir, "contacts.vcf")
    vcard_file(contacts, ["90001137", "40001274"])
    world.config["contactsFile"] = contacts
    with open(world.config_path, "w") as f:
        json.dump(world.config, f, indent=1)
    check(len(users) > 2, "the community is there")

    world.start_app()
    sign_in(world)

    # Page 1, access, page 2 while the service is asked, page 3 with the contacts.
    world.cmd(cmd="tap", name="mainVerveButton")
    world.wait_for("the first page", lambda: (world.find("giTilgangButton") or {}).get("visible"))
    world.cmd(cmd="wait", seconds=0.5)
    shot("verve-page1")
    world.cmd(cmd="tap", name="giTilgangButton")
    world.wait_for("the second page", lambda: (world.find("loopCircle") or {}).get("visible"))
    if args.shots:
        world.cmd(cmd="wait", seconds=0.35)  # the page slides in
    shot("verve-page2")
    world.wait_for("the contacts", lambda: (world.find("contactsTable") or {}).get("visible"))
    world.cmd(cmd="wait", seconds=1)
    table = json.dumps(world.find("contactsTable"), ensure_ascii=False)
    for first, _, _ in FRIENDS[3:] + [("Medlem", "", "")]:
        check(first not in table, "%s is not offered: %s" % (first, table[:400]))
    chosen = FRIENDS[:3]
    for first, last, _ in chosen:
        world.cmd(cmd="tap", text="%s %s" % (first, last))
    world.cmd(cmd="wait", seconds=0.5)
    shot("verve-contacts")

    world.cmd(cmd="tap", name="nesteButton")
    world.wait_for("the message panel", lambda: (world.find("greetingText") or {}).get("visible"))
    world.cmd(cmd="wait", seconds=1)
    world.cmd(cmd="type", name="greetingText", text=" Hilsen Mats")
    text = world.find("greetingText")["text"]
    check(text.endswith(" Hilsen Mats"), "the text is edited: " + text)
    shot("verve-message")
    world.cmd(cmd="tap", name="fullforButton")
    world.wait_for("the thanks", lambda: [a for a in world.alerts() if a.get("top")])
    world.cmd(cmd="alertButton", index=0)

    outbox = test_hook(world, "/test/outbox", userid=me)["outbox"]
    check(sorted(digits(sms["recipient"]) for sms in outbox) == sorted(digits(p) for _, _, p in chosen),
          "the outbox holds the three invitations: %r" % outbox)
    check(all(sms["message"] == text for sms in outbox), "each with the text: %r" % outbox)

    # One friend joins; the check after the next start tells the member.
    test_hook(world, "/test/recordRecruit", userid=me, first="Aase", last="Berg")
    total = json.loads(demo.get("/php/getRecruitments.php", userid=me)[2])["recruitments_total_count"]
    world.stop_app()
    world.start_app()
    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0)
    news = world.wait_for("the news screen", lambda: (world.find("recruitView") or {}).get("frame", {}).get("y") == 0,
                          timeout=90)
    check(news, "the news screen")
    titles = json.dumps(world.find("recruitView"), ensure_ascii=False)
    check("Gratulerer - du har vervet noen!" in titles, "the news screen's title")
    remainder = 5 - int(total)
    check(("Nå gjenstår bare %d stk." % remainder) in world.find("recruitNewsText")["text"],
          "the remainder %d: %s" % (remainder, world.find("recruitNewsText")["text"]))
    check("Aase Berg" in json.dumps(world.find("recruitList"), ensure_ascii=False), "the news lists her")
    world.cmd(cmd="wait", seconds=0.5)
    shot("recruit-news")
    world.cmd(cmd="tap", name="recruitCloseButton")
    world.wait_for("the news screen to close", lambda: world.find("recruitView") is None)

    # The history, from the side menu (a launch may have opened the invitation flow meanwhile).
    world.close_recruitment_screen()
    world.cmd(cmd="tap", name="sideMenuButton")
    world.cmd(cmd="wait", seconds=1)

    def entry(node):
        if "Din verveoversikt" in (node.get("title") or ""):
            return node
        return next((found for child in node.get("children", []) for found in [entry(child)] if found), None)
    for _ in range(4):  # low screens scroll the menu to its lower entries
        try:
            world.cmd(cmd="tap", id=entry(world.cmd(cmd="tree")["tree"])["id"])
            break
        except Failure as failure:
            if "not on screen" not in str(failure):
                raise
            world.cmd(cmd="swipe", name="sideMenuScroll", direction="up", distance=150, seconds=0.3)
            world.cmd(cmd="wait", seconds=0.5)
    world.wait_for("the history", lambda: (world.find("vervingerTable") or {}).get("visible"))
    world.wait_for("her in the history",
                   lambda: "Aase Berg" in json.dumps(world.find("vervingerTable"), ensure_ascii=False))
    world.cmd(cmd="wait", seconds=0.5)
    shot("recruit-history")


def main():
    args = flow_arguments(with_screens=True)
    return run(lambda world: recruit_flow(world, args), args)


if __name__ == "__main__":
    raise SystemExit(main())
