"""A member signs in through the desktop's accessibility bus, as a screen reader would: the app runs on a private
X display with Qt's AT-SPI bridge, the sign-in form's fields and button are found by role and name, the button's
action signs in, and the terms arrive as an alert whose button is pressed the same way."""
import importlib.util
import os
import subprocess
import sys
import time

# Debian's AT-SPI bindings live with the system interpreter; a private one (a virtual environment, pyenv) lacks
# them, so the flow goes on in the system's.
if importlib.util.find_spec("pyatspi") is None and os.path.exists("/usr/bin/python3") \
        and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

# The accessibility bus hangs off the session bus, and the app keeps the password in the Secret Service: both
# come from the keyring script when the flow is not already inside it.
if not os.environ.get("VAKONETT_IN_KEYRING"):
    keyring = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "with-keyring")
    os.execv(keyring, [keyring, sys.executable] + sys.argv)

from e2eharness import Failure, flow_arguments, limit, run  # noqa: E402


def check(condition, what):
    if not condition:
        raise Failure(what)


class Desktop:
    """A private X display and the accessibility bus on this session bus, with the desktop's registry."""

    def __init__(self):
        self.processes = []

    def start(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x1000x24", "-nolisten", "tcp"],
                                pass_fds=(write,), stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        check(number, "Xvfb gave no display")
        os.environ["DISPLAY"] = ":" + number
        self.processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                               stderr=subprocess.DEVNULL))
        deadline = time.time() + limit(30)
        while time.time() < deadline:
            probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                    "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
            if probe.returncode == 0 and "unix:" in probe.stdout:
                break
            time.sleep(0.2)
        else:
            raise Failure("the accessibility bus did not start")
        # Qt's bridge speaks whenever the bus is there, without a screen reader's switch in the desktop settings.
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        os.environ["QT_QPA_PLATFORM"] = "xcb"

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


def atspi_flow(world):
    import pyatspi
    from gi.repository import Atspi

    def app_on_the_bus():
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == world.app.pid:
                    return app
            except Exception:  # an application that went away while the list was read
                continue
        return None

    def find(role, name):
        """The element the member would hear as `name` in that role, read afresh from the app."""
        root = app_on_the_bus()
        if root is None:
            return None
        Atspi.Accessible.clear_cache(root)
        return pyatspi.findDescendant(root, lambda a: a is not None and a.getRole() == role and a.name == name)

    def outline():
        """What the bus shows of the app, one element a line, for a failure's report."""
        lines = []

        def walk(element, depth):
            for child in element:
                if child is not None:
                    lines.append("%s%s \"%s\"" % ("  " * depth, child.getRoleName(), child.name))
                    walk(child, depth + 1)
        root = app_on_the_bus()
        if root is not None:
            Atspi.Accessible.clear_cache(root)
            walk(root, 0)
        return "\n".join(lines)

    def wait_for_element(what, role, name):
        try:
            return world.wait_for(what, lambda: find(role, name))
        except Failure:
            raise Failure("no %s on the accessibility bus; it shows:\n%s" % (what, outline()))

    def press(role, name):
        element = wait_for_element("\"%s\"" % name, role, name)
        action = element.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names or "press" in names, "\"%s\" can be pressed (its actions: %s)" % (name, names))
        action.doAction(names.index("Press") if "Press" in names else names.index("press"))

    world.start_app()
    world.wait_for("the app on the accessibility bus", app_on_the_bus, timeout=60)
    world.wait_for("the welcome screen", lambda: world.find("welcomeLoginButton"))
    press(pyatspi.ROLE_PUSH_BUTTON, "Logg inn med din Vakonett-konto")
    world.wait_for("the sign-in form", lambda: (world.find("loginView") or {}).get("frame", {}).get("y") == 0)

    # Qt's bridge calls an editable text "text", and a secret one "password text".
    email = wait_for_element("e-mail field", pyatspi.ROLE_TEXT, "e-postadresse")
    password = wait_for_element("password field", pyatspi.ROLE_PASSWORD_TEXT, "passord")
    check(email.getState().contains(pyatspi.STATE_EDITABLE), "the e-mail field is editable")
    check(password.getState().contains(pyatspi.STATE_EDITABLE), "the password field is editable")
    world.cmd(cmd="type", name="usernameText", text=world.config["demoMemberEmail"])
    world.cmd(cmd="type", name="passwordText", text=world.config["demoMemberPassword"])
    press(pyatspi.ROLE_PUSH_BUTTON, "Logg inn")

    terms = world.wait_for("the terms as an alert", lambda: find(pyatspi.ROLE_ALERT, "Bruksvilkår"), timeout=60)
    check(terms.description, "the terms alert carries its message")
    press(pyatspi.ROLE_PUSH_BUTTON, "Godtar")
    world.wait_for("the main screen", lambda: (world.find("mainScroll") or {}).get("frame", {}).get("x") == 0,
                   timeout=60)
    world.wait_for("the menu button on the bus", lambda: find(pyatspi.ROLE_PUSH_BUTTON, "Meny"))


if __name__ == "__main__":
    desktop = Desktop()
    try:
        desktop.start()
        status = run(atspi_flow, flow_arguments())
    except Failure as failure:
        print("FAILED:", failure, file=sys.stderr)
        status = 1
    finally:
        desktop.stop()
    sys.exit(status)
