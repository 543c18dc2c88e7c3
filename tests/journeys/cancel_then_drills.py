#!/usr/bin/python3
"""Journey: a text run is cancelled, then the drills are used at once.

A text sounds (Translate > Text at start-up), the learner cancels it (Esc, the main window's Cancel) and, as
one does when unsure, presses Cancel once more after the sound stopped. Then Train > Character Drill: Start
must start the drill (its Start button becomes Stop and a character is heard), not refuse as if the text still
sounded. Then Train > Echo Drill: Next must sound a prompt, however often Cancel was pressed before.

    dbus-run-session -- /usr/bin/python3 cancel_then_drills.py TAVOW DATA_DIR [WORK_DIR]
"""

import sys

import journey

SPEED = 41


def body(w):
    w.seed_options(SPEED)
    w.seed_course(3)
    w.start_program("PARIS " * 40)
    w.check(w.wait_for_tone(0, 30), "the text run sounds at start-up")
    w.activate(journey.MAIN)
    cancelled = w.mark()
    w.key("Escape")  # Cancel
    w.check(w.wait_for_quiet(cancelled, 1.0, 5) is not None or not w.heard(cancelled),
            "Cancel stops the text run")
    w.key("Escape")  # Cancel again, with nothing sounding

    # Character Drill, first thing after the cancel.
    w.activate(journey.MAIN)
    w.key("alt+r", "h")
    w.activate("^Character Drill$")
    start = w.mark()
    w.key("alt+s")  # Start
    heard = w.wait_for_tone(start, 5)
    boxes = w.message_boxes()
    buttons = [n for r, n, t in w.texts("^Character Drill$") if r == "push button"]
    w.check(not boxes, "Character Drill starts after a cancelled run without a message: %r" % boxes)
    w.check(heard, "Character Drill sounds its first character after a cancelled run")
    w.check("Stop" in buttons, "Character Drill runs: its Start button became Stop: buttons %r" % buttons)
    if boxes:
        w.answer_box()
    w.activate("^Character Drill$")
    if "Stop" in buttons:
        w.key("alt+s")  # Stop
    w.key("alt+c")  # Close
    w.gone("^Character Drill$", 5)

    # Echo Drill: its first prompt is heard.
    w.activate(journey.MAIN)
    w.key("alt+r", "e")
    w.activate("^Echo Drill$")
    start = w.mark()
    w.key("alt+n")  # Next
    heard = w.wait_for_quiet(start, 0.5, 8)
    prompt = journey.decode(heard or [], w.dit_ms).strip()
    shown = w.labels("^Echo Drill$")[:3]
    w.check(bool(prompt) and "#" not in prompt, "Echo Drill's prompt is heard after a cancelled run: %r" % prompt)
    w.check("Key it back." in shown, "Echo Drill waits for the prompt keyed back: its labels %r" % shown)
    w.screenshot("end")


if __name__ == "__main__":
    journey.run(sys.argv, "CancelThenDrills", body)
