#!/usr/bin/python3
"""Journey: keying with the paddles in Send Practice.

Train > Send Practice, and the learner keys "PARIS" with the keyboard's paddles (left Ctrl the dit paddle,
right Ctrl the dah paddle, each pressed alone by its keycode, as a real key press): the window decodes it
(its "Decoded text", read through AT-SPI) and the sidetone of every element is heard in the recording. The
keying is real time on a shared machine, where a pause of the whole machine can spoil an element: up to three
tries, the window cleared between them.

    dbus-run-session -- /usr/bin/python3 send_practice.py TAVOW DATA_DIR [WORK_DIR]
"""

import sys
import time

import journey

SPEED = 12  # [wpm] the keyer's speed is the code speed: an 85 ms dit, slow enough for keys sent from outside
WORD = "PARIS"
# [s] how long a paddle is held for one element: a quick tap, as a hand taps it; the keyer sends the element
# whole (and the next paddle, if tapped during the element or its space, after it).
PRESS_S = 0.05


def keying(dit, dah, unit_s):
    """One xdotool command that keys WORD on the paddles: each paddle pressed briefly at the start of its
    element, the next pressed once the element and its space have passed; three units between characters."""
    args = []
    for ch in WORD:
        for e in journey.MORSE[ch]:
            code, length = (dit, 1) if e == "." else (dah, 3)
            args += ["keydown", str(code), "sleep", "%.3f" % PRESS_S, "keyup", str(code),
                     "sleep", "%.3f" % ((length + 1) * unit_s - PRESS_S + 0.015)]
        args += ["sleep", "%.3f" % (2 * unit_s)]
    return args


def body(w):
    w.seed_options(SPEED)
    w.start_program()
    dit, dah = w.keycode("Control_L"), w.keycode("Control_R")
    unit_s = w.dit_ms / 1000
    w.activate(journey.MAIN)
    w.key("alt+r", "n")  # Train > Send Practice
    w.activate("^Send Practice$")
    elements = sum(len(journey.MORSE[c]) for c in WORD)
    decoded, counted, lengths = "", [], []
    for attempt in range(3):
        w.activate("^Send Practice$")
        start = w.mark()
        w.xdotool(keying(dit, dah, unit_s))
        found = w.wait_for_quiet(start, 1.0, 10) or []
        time.sleep(1.0)  # the decoder ends the word after a word gap of silence
        decoded = w.shown("^Send Practice$", "Decoded text") or ""
        heard = journey.decode(found, w.dit_ms)
        counted.append(len(found))
        lengths = [(off - on) / 48.0 for on, off in found]
        journey.log("try %d: %d sidetone marks heard (%r), the window decoded %r"
                    % (attempt + 1, len(found), heard, decoded))
        if WORD in decoded.upper().replace(" ", "") and len(found) == elements:
            break
        w.activate("^Send Practice$")
        w.key("alt+l")  # Clear
        time.sleep(0.5)
    w.check(WORD in decoded.upper().replace(" ", ""), "Send Practice decodes the paddles' %s: %r" % (WORD, decoded))
    w.check(elements in counted, "the sidetone sounds each of the %d elements keyed: heard %r marks a try"
            % (elements, counted))
    # The keyer's elements as the Code Attributes time them: the dit its dot, the dah three dits.
    wrong = [round(l, 2) for l in lengths if min(abs(l - w.dit_ms), abs(l - 3 * w.dit_ms)) > 2.0]
    w.check(lengths and not wrong, "each sidetone mark lasts a dit (%d ms) or a dah (%d ms) within 2 ms: off are %r"
            % (w.dit_ms, 3 * w.dit_ms, wrong))
    w.screenshot("end")


if __name__ == "__main__":
    journey.run(sys.argv, "SendPractice", body)
