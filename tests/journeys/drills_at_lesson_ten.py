#!/usr/bin/python3
"""Journey: a learner at lesson 10 opens the drills first thing.

The course (course-progress.json) stands at lesson 10, whose characters are K M U R E S N A P T L. Straight
after start-up, before the Course window was ever opened, the learner runs Train > Character Drill (the course's
learned characters are its default choice) and then Train > Echo Drill: what each sounds must be lesson 10's
characters, not lesson 1's K and M alone. The characters are told by ear and answered as a learner does, and
the windows' own account (Character Drill's results table, Echo Drill's "It was: ...") is read back to confirm
what was heard.

    dbus-run-session -- /usr/bin/python3 drills_at_lesson_ten.py TAVOW DATA_DIR [WORK_DIR]
"""

import sys
import time

import journey

SPEED = 41
LESSON = 10
CHARACTERS = set(journey.COURSE_ORDER[:LESSON + 1])
ROUNDS = 6


def character_drill(w):
    w.activate(journey.MAIN)
    w.key("alt+r", "h")
    w.activate("^Character Drill$")
    heard, confirmed = [], []
    start = w.mark()
    w.key("alt+s")  # Start
    time.sleep(0.5)
    boxes = w.message_boxes()
    w.check(not boxes, "Character Drill starts without a message: %r" % boxes)
    if boxes:
        w.answer_box()
        w.activate("^Character Drill$")
        w.key("alt+c")
        return [], []
    for _ in range(ROUNDS):
        found = w.wait_for_quiet(start, 0.25, 6)
        if not found:
            break
        ch = journey.decode(found, w.dit_ms).strip()
        heard.append(ch)
        start = w.mark()
        w.type(ch.lower() if len(ch) == 1 else "#")
    w.activate("^Character Drill$")
    w.key("alt+s")  # Stop
    time.sleep(0.5)
    # The results table lists each character answered.
    confirmed = sorted({n for r, n, t in w.texts("^Character Drill$")
                        if r == "table cell" and len(n) == 1 and n in journey.COURSE_ORDER})
    w.key("alt+c")  # Close
    return heard, confirmed


def echo_drill(w):
    w.activate(journey.MAIN)
    w.key("alt+r", "e")
    w.activate("^Echo Drill$")
    heard, shown = [], []
    for _ in range(ROUNDS - 1):
        start = w.mark()
        w.key("alt+n")  # Next
        found = w.wait_for_quiet(start, 0.5, 8)
        heard.append(journey.decode(found or [], w.dit_ms).strip())
        w.key("alt+e")  # Check
        said = journey.wait_for(lambda: [l for l in w.labels("^Echo Drill$") if l.startswith("It was")], 3, 0.2)
        if said:
            shown.append(said[0].split(":", 1)[1].strip())
    return heard, shown


def body(w):
    w.seed_options(SPEED)
    w.seed_course(LESSON)
    w.start_program()

    heard, confirmed = character_drill(w)
    letters = set("".join(heard))
    journey.log("Character Drill: heard %r; its results list %r" % (heard, confirmed))
    w.check(len(heard) >= 4, "Character Drill sounds its characters one after another: %r" % heard)
    w.check(letters <= CHARACTERS,
            "Character Drill sounds lesson %d's characters only: heard %r" % (LESSON, sorted(letters)))
    w.check(set(confirmed) == letters, "Character Drill's results list the characters heard: %r" % confirmed)
    w.check(letters - {"K", "M"},
            "Character Drill offers lesson %d's characters, not lesson 1's K and M: heard %r"
            % (LESSON, sorted(letters)))

    heard, shown = echo_drill(w)
    letters = set("".join(heard).replace(" ", ""))
    journey.log("Echo Drill: heard %r, the window said %r" % (heard, shown))
    w.check(heard and all(heard), "Echo Drill sounds each prompt: %r" % heard)
    w.check(letters <= CHARACTERS, "Echo Drill prompts lesson %d's characters only: heard %r"
            % (LESSON, sorted(letters)))
    w.check(letters - {"K", "M"}, "Echo Drill prompts lesson %d's characters, not lesson 1's K and M: heard %r"
            % (LESSON, sorted(letters)))
    w.check(shown == heard, "what Echo Drill says it sent is what was heard: said %r, heard %r" % (shown, heard))


if __name__ == "__main__":
    journey.run(sys.argv, "DrillsAtLessonTen", body)
