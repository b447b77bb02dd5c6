#!/usr/bin/python3
"""A screen reader's view of the running app, through AT-SPI alone: the sign-in panel's
controls by role and name, a wrong password's message announced (an alert whose name change
the bus carries), the sign-in by setting the fields' texts and pressing the button's action, the interpreting module opened the same way, and the table of contents' rows read in
each of its three languages. With "gaze", in the VR demo room instead: what the gaze rests on,
announced, first "Slide 2" (then READ is touched, for the app's script to look elsewhere),
then "Slide 1". Writes what it read to REPORT, touches DONE when it has finished (also when it
failed, so that the app stops waiting) and exits with 1 on a failure.
usage: screen_reader.py REPORT DONE [gaze READ]"""
import sys
import time

import pyatspi
from gi.repository import GLib

report = open(sys.argv[1], "w", encoding="utf-8")
done = sys.argv[2]
gaze = sys.argv[3:4] == ["gaze"]


def log(*words):
    print(*words, file=report, flush=True)


def app():
    for candidate in pyatspi.Registry.getDesktop(0):
        if candidate is not None and candidate.name.lower() == "rehearse":
            return candidate
    return None


def walk(node, depth=0):
    if node is None or depth > 8:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def controls():
    """(role, name, node) of every node below the app, as read now."""
    found = app()
    return [(n.getRoleName(), n.name, n) for n in walk(found)] if found else []


def shown(nodes):
    return "; ".join(f"{role} '{name}'" for role, name, _ in nodes if name)


changed = []  # the source of each accessible-name change, read when asked
announced = []  # (role, name) of each accessible-name change, read as it arrives


def on_name_change(event):
    changed.append(event.source)
    # Read now: on a busy machine the panel may be laid out again before the test asks, and the
    # node that announced the change is then gone, though the announcement was made.
    try:
        announced.append((event.source.getRoleName(), str(event.any_data or event.source.name)))
    except Exception:  # that node went before its event was read
        pass


def heard(role, name):
    """Whether a ROLE named NAME was announced: a node that said so as its name changed, or one
    whose name changed and that is now a ROLE named NAME."""
    if (role, name) in announced:
        return True
    for source in changed:
        try:
            if source.getRoleName() == role and source.name == name:
                return True
        except Exception:  # that node has gone since
            pass
    return False


pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")


def wait_for(what, test, timeout=60):
    """The first non-empty answer of test(controls()), read again until it comes."""
    end = time.monotonic() + timeout
    nodes = []
    while time.monotonic() < end:
        events = GLib.MainContext.default()
        while events.pending():
            events.iteration(False)
        try:
            nodes = controls()
            answer = test(nodes)
            if answer:
                return answer
        except Exception:  # a node that went while it was read: read again
            pass
        time.sleep(0.1)
    raise AssertionError(f"{what} never came; the app showed: {shown(nodes)}")


def named(role, name):
    return lambda nodes: next((n for r, nm, n in nodes if r == role and nm == name), None)


def do(node, action):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        raise AssertionError(f"'{node.name}' has no action {action}, only {names}")
    actions.doAction(names.index(action))


def rows(expected):
    def read(nodes):
        got = [name for role, name, _ in nodes if role == "list item"]
        return got if got == expected else None
    return read


TOC = {
    "EN": ["Module 1: Foundations", "Module 2: Consecutive", "Module 3: Simultaneous"],
    "TC": ["第1單元：傳譯基礎", "第2單元：連續傳譯", "第3單元：同聲傳譯"],
    "SC": ["第1单元：传译基础", "第2单元：连续传译", "第3单元：同声传译"],
}
TABS = {"EN": "English", "TC": "繁體中文", "SC": "简体中文"}


def read_gaze():
    for target in ["Slide 2", "Slide 1"]:
        wait_for(f"the gaze on {target}, announced", lambda nodes: heard("alert", target))
        wait_for(f"the gaze on {target}", named("alert", target))
        log("gaze announced:", target)
        if target == "Slide 2":
            open(sys.argv[4], "w").close()


def read_sign_in():
    wait_for("the sign-in panel", named("push button", "Sign in"))
    # The panel's move-in is over once the fields lie where they stay.
    sign_in = wait_for("the sign-in form", lambda nodes: [
        (r, nm) for r, nm, _ in nodes if r in ("text", "password text", "push button")] or None)
    log("sign-in panel:", "; ".join(f"{r} '{nm}'" for r, nm in sign_in))
    for wanted in [("text", "E-mail"), ("password text", "Password"), ("push button", "Sign in"),
                   ("push button", "Create account"), ("push button", "Forgot password?")]:
        if wanted not in sign_in:
            raise AssertionError(f"no {wanted[0]} named '{wanted[1]}' on the sign-in panel")

    email = wait_for("the e-mail field", named("text", "E-mail"))
    email.queryEditableText().setTextContents("demo@rehearse.test")
    wait_for("the typed e-mail", lambda nodes: email.queryText().getText(0, -1) == "demo@rehearse.test")
    password = wait_for("the password field", named("password text", "Password"))
    password.queryEditableText().setTextContents("not-the-password")
    do(wait_for("the sign-in button", named("push button", "Sign in")), "Press")
    refused = "The e-mail address or the password is not correct."
    wait_for("the refusal, announced", lambda nodes: heard("alert", refused))
    wait_for("the refusal on the panel", named("alert", refused))
    log("announced:", refused)
    # The loading panel covered the form while the reply was out: its nodes are new ones now.
    password = wait_for("the password field again", named("password text", "Password"))
    password.queryEditableText().setTextContents("rehearse-demo")
    wait_for("the password's length", lambda nodes: password.queryText().characterCount == len("rehearse-demo"))
    if "rehearse-demo" in password.queryText().getText(0, -1):
        raise AssertionError("the password field gives its text out")
    do(wait_for("the sign-in button", named("push button", "Sign in")), "Press")
    log("signed in by the accessible actions")

    do(wait_for("the landing panel's interpreting entry", named("push button", "Interpreting")), "Press")
    for language in ["EN", "TC", "SC"]:
        if language != "EN":
            do(wait_for(f"the {TABS[language]} tab", named("page tab", TABS[language])), "Press")
        names = wait_for(f"the table of contents in {language}", rows(TOC[language]))
        tab = wait_for("the selected tab", named("page tab", TABS[language]))
        if not tab.getState().contains(pyatspi.STATE_SELECTED):
            raise AssertionError(f"the {TABS[language]} tab is not selected")
        log(f"table of contents {language}:", "; ".join(names))


try:
    if gaze:
        read_gaze()
    else:
        read_sign_in()
    log("ok")
    status = 0
except Exception as failure:  # an assertion, or a bus error on a node that should be there
    log("FAIL:", failure)
    status = 1
finally:
    open(done, "w").close()
sys.exit(status)
