#!/usr/bin/python3
"""Walks the program's windows as a screen reader (Orca) sees them, through AT-SPI.

Usage: dbus-run-session -- /usr/bin/python3 atspi_walk.py TAVOW DATA_DIR

It starts a virtual X display of its own (Xvfb) and the program on it with Qt's accessibility bridge on, opens
every window that the main window's menus open (each command is chosen through its AT-SPI action, as
assistive technology chooses it), walks each window's accessibility tree, and fails when a control that takes
the focus or offers an action has no name, listing them. Commands that open the desktop's own dialogs (files,
printing, fonts, colours), start other programs or end the program are left out; a window that a command
added later opens is walked with the rest.

Exit status: 0 all named, 1 controls without a name (listed), 2 the set-up failed (no display, no bus, the
program not found on the bus).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

# Menu commands left out, by their caption without the access key: they open the desktop's file, print, font
# and colour dialogs (not the program's own windows), start another program, run a text or end the program.
LEAVE_OUT = {
    "Open...", "Save...", "Save As...", "Print...", "Print Setup...", "OS Shell", "Exit",
    "Text", "Keyboard", "Main Menu Off", "Fonts...", "Colors...", "Load Options...", "Save Options...",
}
# Windows that must have been walked: a command that no longer opens its window fails the walk rather than
# passing it unseen. Windows that later commands open are walked too, without being named here.
EXPECTED_WINDOWS = {
    "Code Attributes", "Standard - Group Selection", "Standard - Custom Selection", "Barred Characters - Uppercase",
    "About TAVO", "Zarelo Help", "Keyboard Copy",
}
# The program's start-up: its window must be on the bus within this time [s].
START_TIMEOUT = 60
# After a command, how long to wait for the window it opens [s].
OPEN_TIMEOUT = 5


def start_display():
    """Starts Xvfb on a free display number; returns (process, display name)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def find_application(pid, deadline):
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:  # an application that left meanwhile
                continue
        time.sleep(0.2)
    return None


def states(node):
    try:
        return node.getState()
    except Exception:
        return None


def name_of(node):
    try:
        return (node.name or "").strip()
    except Exception:
        return ""


def role_of(node):
    try:
        return node.getRoleName()
    except Exception:
        return "?"


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    except Exception:
        return []
    names = []
    for i in range(action.nActions):
        names.append(action.getName(i))
    return names


def nameless_controls(window, path, out):
    """Adds to `out` every shown control under `window` that is focusable or has an action, without a name."""
    state = states(window)
    if state is None or not state.contains(pyatspi.STATE_SHOWING):
        return
    here = path + "/" + (name_of(window) or role_of(window))
    role = window.getRole()
    acts = state.contains(pyatspi.STATE_FOCUSABLE) or any(a.lower() != "setfocus" for a in actions_of(window))
    # An empty cell of a table is content, not a control; menus are walked where they are opened.
    if acts and role not in (pyatspi.ROLE_TABLE_CELL,) and not name_of(window):
        out.add("%s (%s)" % (here, role_of(window)))
    if role in (pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU):
        return
    for i in range(window.childCount):
        child = window.getChildAtIndex(i)
        if child is not None:
            nameless_controls(child, here, out)


def menu_commands(menu, trail, out):
    """Every leaf item under a menu bar or menu, shown or not, with the captions that lead to it."""
    for i in range(menu.childCount):
        item = menu.getChildAtIndex(i)
        if item is None:
            continue
        caption = name_of(item).replace("&", "")
        role = item.getRole()
        if role == pyatspi.ROLE_POPUP_MENU:  # the menu that an item opens
            menu_commands(item, trail, out)
            continue
        if role == pyatspi.ROLE_SEPARATOR or not caption:
            continue
        if role == pyatspi.ROLE_MENU or item.childCount > 0:
            menu_commands(item, trail + [caption], out)
        elif role in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM):
            out.append((trail + [caption], item))


def find_role(node, role):
    if node.getRole() == role:
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found = find_role(child, role)
            if found is not None:
                return found
    return None


def shown_windows(app):
    out = []
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        state = states(w)
        if w is not None and state is not None and state.contains(pyatspi.STATE_SHOWING):
            out.append(w)
    return out


def press_button(window, captions):
    """Presses the first button of `window` whose name (without its access key) is one of `captions`."""
    stack = [window]
    while stack:
        node = stack.pop()
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and name_of(node).replace("&", "") in captions:
            try:
                node.queryAction().doAction(0)
            except Exception:
                pass
            return True
        stack.extend(c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None)
    return False


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, data_dir = sys.argv[1], sys.argv[2]
    try:
        xvfb, display = start_display()
    except (OSError, RuntimeError) as error:
        print("no virtual display: %s" % error, file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="tavo-atspi-")
    env = dict(os.environ)
    env.update({
        "DISPLAY": display,
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
        "TAVO_DATA_DIR": data_dir,
        "HOME": work,
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        # No sound server: the program runs silently with its timing.
        "PULSE_SERVER": "unix:" + os.path.join(work, "no-server"),
    })
    env.pop("WAYLAND_DISPLAY", None)
    os.environ["DISPLAY"] = display
    child = None
    try:
        # A text on the command line skips the splash; "E" sounds in well under a second.
        lesson = os.path.join(work, "lesson.txt")
        with open(lesson, "w") as f:
            f.write("E\r\n")
        child = subprocess.Popen([program, lesson, "/S:50"], cwd=work, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app = find_application(child.pid, time.monotonic() + START_TIMEOUT)
        if app is None:
            print("the program did not appear on the accessibility bus within %d s" % START_TIMEOUT,
                  file=sys.stderr)
            return 2
        # Its window, once the text has sounded.
        deadline = time.monotonic() + START_TIMEOUT
        main_window = None
        while main_window is None and time.monotonic() < deadline:
            for w in shown_windows(app):
                if find_role(w, pyatspi.ROLE_MENU_BAR) is not None:
                    main_window = w
            time.sleep(0.2)
        if main_window is None:
            print("the main window with its menu bar did not show", file=sys.stderr)
            return 2
        time.sleep(1.0)

        nameless = set()
        walked = set()

        def walk_all():
            for w in shown_windows(app):
                walked.add(name_of(w) or role_of(w))
                nameless_controls(w, "", nameless)

        walk_all()
        commands = []
        menu_commands(find_role(main_window, pyatspi.ROLE_MENU_BAR), [], commands)
        if len(commands) < 20:
            print("only %d menu commands found" % len(commands), file=sys.stderr)
            return 2
        chosen = 0
        for trail, item in commands:
            if trail[-1] in LEAVE_OUT:
                continue
            state = states(item)
            if state is None or not state.contains(pyatspi.STATE_ENABLED):
                continue
            before = {name_of(w) for w in shown_windows(app)}
            try:
                # A command that opens a modal window answers only when it closes: the call times out, and
                # the window is walked and closed below.
                item.queryAction().doAction(0)
            except Exception:
                pass
            chosen += 1
            deadline = time.monotonic() + OPEN_TIMEOUT
            while time.monotonic() < deadline:
                if {name_of(w) for w in shown_windows(app)} - before:
                    break
                time.sleep(0.1)
            time.sleep(0.3)
            opened = {name_of(w) for w in shown_windows(app)} - before
            print("%s: %s" % (" > ".join(trail), ", ".join(sorted(opened)) or "no new window"))
            walk_all()
            for w in shown_windows(app):
                state = states(w)
                if state is not None and state.contains(pyatspi.STATE_MODAL):
                    press_button(w, {"OK", "Close", "Cancel"})
        # The Keyboard Copy window opens with a run while Options > Keyboard Copy is checked: a run is started,
        # the window walked, and the run cancelled.
        by_trail = {" > ".join(trail): item for trail, item in commands}
        copy_item, text_item = by_trail.get("Options > Keyboard Copy"), by_trail.get("Translate > Text")
        if copy_item is not None and text_item is not None:
            state = states(copy_item)
            if state is not None and not state.contains(pyatspi.STATE_CHECKED):
                copy_item.queryAction().doAction(0)
            before = {name_of(w) for w in shown_windows(app)}
            try:
                text_item.queryAction().doAction(0)  # answers when the run ends
            except Exception:
                pass
            deadline = time.monotonic() + OPEN_TIMEOUT
            while time.monotonic() < deadline and not {name_of(w) for w in shown_windows(app)} - before:
                time.sleep(0.1)
            walk_all()
            press_button(main_window, {"Cancel"})
            time.sleep(0.5)
        print("windows walked: " + ", ".join(sorted(walked)))
        print("menu commands chosen: %d" % chosen)
        missing = EXPECTED_WINDOWS - walked
        if missing:
            print("windows that the menus did not open: " + ", ".join(sorted(missing)))
            return 1
        if nameless:
            print("controls without a name:")
            for control in sorted(nameless):
                print("  " + control)
            return 1
        return 0
    finally:
        if child is not None:
            child.kill()
            child.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
