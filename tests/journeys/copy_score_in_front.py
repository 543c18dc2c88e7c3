#!/usr/bin/python3
"""Journey: the learner copies a text in the Keyboard Copy window and reads the score.

Options > Keyboard Copy opens the copy window (which stays on top of the program's other windows), Translate >
Text sounds the main window's text, and the learner types the copy as it sounds. When the run ends the copy is
scored and Copy Score comes up: it must be in front of the copy window it scores and of the main window, and
stay there; its History button must not be covered by either (checked from outside: the window manager's
stacking order and the windows' places on the screen), and a real mouse click on it opens Copy History.

    dbus-run-session -- /usr/bin/python3 copy_score_in_front.py TAVOW DATA_DIR [WORK_DIR]
"""

import re
import subprocess
import sys
import time

import journey

SPEED = 20  # [wpm] a 51 ms dit: the text lasts a few seconds, long enough to type the copy as it sounds
TEXT = "PARIS CQ DE TEST"
COPY = "PARIS CQ DE TXST"  # one letter wrong, as a learner copies


def stacking(w):
    """The program's client windows as the window manager stacks them, bottom first."""
    out = journey.quiet_run(["xprop", "-display", w.display, "-root", "_NET_CLIENT_LIST_STACKING"], 10)
    return [int(x, 16) for x in re.findall(r"0x[0-9a-fA-F]+", out)]


def frame(w, window_id):
    """(x, y, width, height) of a window on the screen, its frame included [pixels]."""
    out = journey.quiet_run(["xwininfo", "-display", w.display, "-frame", "-id", str(window_id)], 10)
    get = {k: int(v) for k, v in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", out)}
    try:
        return (get["Absolute upper-left X"], get["Absolute upper-left Y"], get["Width"], get["Height"])
    except KeyError:
        return None


def inside(point, box):
    return box is not None and box[0] <= point[0] < box[0] + box[2] and box[1] <= point[1] < box[1] + box[3]


def topmost_at(w, point, ids):
    """The title of the program's window that is in front at `point` (screen pixels), or None."""
    for wid in reversed(stacking(w)):
        if str(wid) in ids and inside(point, frame(w, wid)):
            return journey.quiet_run(["xdotool", "getwindowname", str(wid)], 10).strip()
    return None


def history_button(w):
    """The middle of Copy Score's History button on the screen, read through the accessibility bus."""
    window = w.accessible_window("^Copy Score$", 5)
    if window is None:
        return None
    stack = [window]
    while stack:
        node = stack.pop()
        try:
            if node.getRoleName() == "push button" and "history" in (node.name or "").replace("&", "").lower():
                x, y, width, height = node.queryComponent().getExtents(w.pyatspi.DESKTOP_COORDS)
                return (x + width // 2, y + height // 2)
            stack.extend(c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None)
        except Exception:
            continue
    return None


def order_of(w, titles):
    """Where each titled window stands in the stacking order (higher is nearer the front); None when not shown."""
    stack = stacking(w)
    out = {}
    for name, title in titles.items():
        wid = w.window(title, 1)
        out[name] = stack.index(int(wid)) if wid and int(wid) in stack else None
    return out


def check_in_front(w, when):
    titles = {"score": "^Copy Score$", "copy": "^Keyboard Copy$"}
    order = order_of(w, titles)
    stack = stacking(w)
    main = stack.index(int(w.main_id)) if int(w.main_id) in stack else None
    journey.log("%s: stacking places %r, main window %r" % (when, order, main))
    w.check(order["score"] is not None and order["copy"] is not None and order["score"] > order["copy"],
            "%s, Copy Score is stacked above the Keyboard Copy window: %r" % (when, order))
    w.check(order["score"] is not None and main is not None and order["score"] > main,
            "%s, Copy Score is stacked above the main window: score %r, main %r" % (when, order["score"], main))
    ids = journey.quiet_run(["xdotool", "search", "--onlyvisible", "--pid", str(w.child.pid)], 10).split()
    button = history_button(w)
    front = topmost_at(w, button, ids) if button else None
    w.check(button is not None and front == "Copy Score",
            "%s, Copy Score's History button (at %r) is not covered: the window in front there is %r"
            % (when, button, front))
    return button


def body(w):
    w.seed_options(SPEED)
    w.start_program(text=TEXT)  # the text sounds once at start-up and stays in the main window
    w.wait_for_quiet(0, 1.0, 20)
    w.activate(journey.MAIN)
    w.key("alt+o", "k")  # Options > Keyboard Copy: the next text is copied in the Keyboard Copy window
    copy_run(w, "the first run")
    w.screenshot("score")
    button = check_in_front(w, "once the first run has ended")

    # The learner puts the score over the copy window (as one drags it) and copies the text once more: the copy
    # window comes forward for the run, and the new score must come up in front of it again.
    # It goes where its History button lies over the middle of the copy window, so that the copy window in
    # front of it would cover the button.
    copy_id, score_id = w.window("^Keyboard Copy$", 1), w.window("^Copy Score$", 1)
    place = frame(w, copy_id) if copy_id else None
    score = frame(w, score_id) if score_id else None
    if place is not None and score is not None and button is not None:
        x = max(0, place[0] + place[2] // 2 - (button[0] - score[0]))
        y = max(0, place[1] + place[3] // 2 - (button[1] - score[1]))
        w.xdotool(["windowmove", score_id, str(x), str(y)])
        time.sleep(0.5)
    copy_run(w, "the second run")
    w.screenshot("score-again")
    button = check_in_front(w, "once the second run has ended") or button

    # The learner goes back to the copy window (a click on it), then to the score.
    w.activate("^Keyboard Copy$")
    w.activate("^Copy Score$")
    time.sleep(1.0)
    button = check_in_front(w, "once the learner comes back to it from the copy window") or button

    if button is not None:
        w.xdotool(["mousemove", str(button[0]), str(button[1]), "click", "1"])
    w.check(bool(w.window("^Copy History$", 10)), "a click on the History button opens Copy History")
    time.sleep(1.0)
    w.screenshot("history")
    order = order_of(w, {"history": "^Copy History$", "copy": "^Keyboard Copy$"})
    w.check(order["history"] is not None and order["copy"] is not None and order["history"] > order["copy"],
            "Copy History comes up above the Keyboard Copy window: %r" % order)


def copy_run(w, which):
    """Translate > Text from the main window, the copy typed in the Keyboard Copy window as the text sounds;
    waits for the score."""
    w.activate(journey.MAIN)
    start = w.mark()
    w.key("alt+t", "t")  # Translate > Text
    w.activate("^Keyboard Copy$", 10)
    w.check(w.wait_for_tone(start, 10), "%s: Translate > Text sounds the text" % which)
    w.key("ctrl+End")
    w.type(" " + COPY)
    if w.wait_for_quiet(start, 1.0, 30) is None:
        raise journey.Abort("%s: the text did not end" % which)
    w.need_window("^Copy Score$", 10)
    time.sleep(2.0)  # whatever else comes up after the run comes up now
    accuracy = w.shown("^Copy Score$")
    w.check("Accuracy" in accuracy, "%s: Copy Score shows the copy's accuracy: %r" % (which, accuracy[:80]))

if __name__ == "__main__":
    journey.run(sys.argv, "CopyScoreInFront", body)
