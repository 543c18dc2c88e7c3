#!/usr/bin/python3
"""Journey: a new learner takes lesson 1 of the course.

Train > Course > Start Lesson introduces the lesson's characters (lesson 1 brings in two: K and M, each shown
and heard), then the practice text sounds and the learner copies it in the Keyboard Copy window. The first try
is a bad copy (a few wrong letters): the course stays at lesson 1. The second try is copied by ear: the
journey decodes the tone as it sounds, the way a learner hears it (never reading the text from a window), and
types it as it goes; the copy passes, lesson 2 opens and Progress says so.

    dbus-run-session -- /usr/bin/python3 lesson_one.py TAVOW DATA_DIR [WORK_DIR]
"""

import re
import sys
import time

import journey

SPEED = 41  # [wpm] characters and spacing: a 25 ms dit, so that the one-minute lesson ends soon
LESSON_SECONDS = 60


def single_characters(label):
    """The characters a label names when it shows only characters (the introduction's large letters)."""
    words = [w for w in re.split(r"[\s,]+|\band\b", label) if w]
    return set(words) if words and all(len(w) == 1 and w in journey.COURSE_ORDER for w in words) else set()


def introduction(w):
    """Takes the lesson's introduction: listens to every character it sounds and reads every window it shows,
    then goes on to the practice. Returns (characters heard, characters shown large, texts shown)."""
    start = w.mark()
    w.key("alt+s")  # Start Lesson
    w.need_window("^New Character$", 10)
    heard, shown, texts = "", set(), []
    for _ in range(4):  # one window for each character brought in, or one for all
        for label in w.labels("^New Character$"):
            texts.append(label)
            shown |= single_characters(label)
        w.wait_for_quiet(start, 1.5, 20)
        heard += " " + w.decode_heard(start)
        start = w.mark()
        w.activate("^New Character$", 2)
        w.key("alt+s")  # Start Practice
        if not w.gone("^New Character$", 3):
            continue
        time.sleep(1.0)
        if not w.window("^New Character$", 0.5):
            break
    return heard, shown, texts


def lesson_message(w, timeout):
    """Waits for the course's message after the lesson (an information box naming the lesson); returns it."""
    def message():
        for title, text in w.message_boxes().items():
            if "Lesson 1" in text:
                return text
        return None
    text = journey.wait_for(message, timeout, 0.5)
    return text or ""


def close_message(w):
    """Answers the course's message box, and any that follows it within a second (each is logged)."""
    for _ in range(3):
        boxes = w.message_boxes()
        if not boxes:
            return
        journey.log("message box: %r" % boxes)
        if not w.answer_box():
            raise journey.Abort("the course's message did not close")
        time.sleep(1.0)


def progress_summary(w):
    # The Keyboard Copy window stays on top, over the main window: it is closed first, as a learner would.
    for _ in range(3):
        if not w.window("^Keyboard Copy$", 1):
            break
        w.activate("^Keyboard Copy$")
        w.key("alt+c")  # Close
        w.gone("^Keyboard Copy$", 3)
    for _ in range(2):
        w.activate(journey.MAIN)
        w.key("alt+r", "p")  # Train > Progress
        if w.window("^Progress$", 5):
            break
    w.need_window("^Progress$", 5)
    text = w.shown("^Progress$")
    w.activate("^Progress$")
    w.key("alt+c")
    return text


def body(w):
    w.seed_options(SPEED)
    w.seed_course(1, minutes=1)
    w.start_program()
    w.activate(journey.MAIN)
    w.key("alt+r", "c")  # Train > Course
    w.activate("^Course$")

    # The first try: the introduction, then a bad copy.
    heard, shown, texts = introduction(w)
    w.check("K" in heard and "M" in heard,
            "lesson 1's introduction sounds both of its characters, K and M: heard %r" % heard.strip())
    w.check({"K", "M"} <= shown,
            "lesson 1's introduction shows K and M large: shown %s (texts %r)" % (sorted(shown), texts))
    w.activate("^Keyboard Copy$", 10)
    start = w.mark()
    w.wait_for_tone(start, 10)
    w.type("EEEEE EEEEE")
    if w.wait_for_quiet(start, 3.0, LESSON_SECONDS * 2 + 20) is None:
        raise journey.Abort("the first try's practice text did not end")
    message = lesson_message(w, 15)
    w.check("below the pass mark" in message.lower(),
            "a bad copy of lesson 1 is below the pass mark: the course said %r" % message)
    close_message(w)
    summary = progress_summary(w)
    w.check("Lesson 1 of" in summary, "after a bad copy Progress still stands at lesson 1: %r" % summary)

    # The second try: straight to the practice, copied by ear as it sounds.
    w.activate("^Course$")
    start = w.mark()
    w.key("alt+s")  # Start Lesson
    w.need_window("^New Character$", 10)
    for _ in range(4):
        w.activate("^New Character$", 2)
        w.key("alt+s")  # Start Practice
        if w.gone("^New Character$", 3) and not w.window("^New Character$", 1.0):
            break
    # The introduction's character under way ends first; the practice starts after it.
    w.wait_for_quiet(start, 0.8, 10)
    w.activate("^Keyboard Copy$", 10)
    decoder = journey.LiveDecoder(w.recorder, w.mark(), w.tone, w.dit_ms)
    copied = ""
    deadline = time.monotonic() + LESSON_SECONDS * 2 + 30
    while time.monotonic() < deadline:
        new = decoder.poll()
        if new:
            w.type(new)
            copied += new
        if decoder.last_tone is not None and w.mark() - decoder.last_tone > 3 * journey.RATE:
            break
        time.sleep(0.3)
    copied += decoder.poll()
    journey.log("copied by ear (%d characters): %s" % (len(copied.strip()), copied.strip()))
    w.check(len(copied.strip()) > 50, "the practice text sounded and was copied: %d characters" % len(copied))
    message = lesson_message(w, 15)
    m = re.search(r"Lesson 1: ([\d.]+)", message)
    w.check(m is not None and float(m.group(1)) >= 90.0, "the copy by ear scores at least 90 %%: %r" % message)
    w.check("lesson 2 is open" in message.lower(), "a passing copy opens lesson 2: the course said %r" % message)
    close_message(w)
    summary = progress_summary(w)
    w.check("Lesson 2 of" in summary, "Progress agrees that lesson 2 is reached: %r" % summary)
    w.screenshot("end")


if __name__ == "__main__":
    journey.run(sys.argv, "LessonOne", body)
