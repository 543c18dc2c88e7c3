#!/usr/bin/python3
"""Sidetone latency measured from outside the program: X key event to the tone in the sound server's output.

The real program runs in the journey tests' world (Xvfb + openbox, a private PulseAudio daemon with a null sink
whose monitor is recorded all along). Train > Send Practice is opened in straight-key mode and the left Ctrl
key is pressed and released KEYS times through XTest (xdotool), each held 100-220 ms and let go for 150-400 ms,
every tenth press after 1.5 s of silence (the first press after a pause). For each press and release the X
server's own timestamp of the event is read by a listener on the window (xev), and the tone's rise and fall
are found in the recording (the 50 % crossing of its envelope, where the program centres an edge's ramp).
Printed: key down to tone and key up to silence, median, 90th percentile and worst, in ms.

The common clock. Xvfb stamps events with CLOCK_MONOTONIC in whole milliseconds (taken as the middle of the
millisecond). The recording is put on the same clock by the moments its chunks reach this script: a chunk that
ends with sample n arrives at time t >= when sample n was played by the null sink, so t - n / rate is an
upper bound of when sample 0 played, reached by the chunks delivered fastest. The script takes the lowest of
these per second of recording and fits a line through them (the sink's clock drifts from the system's by
some 400 ppm). A delivery delay that never falls to zero makes every figure a little high, never low.

    dbus-run-session -- /usr/bin/python3 bench/sidetone_outside.py [--keys N] [--load] [--hold MS]
        [--mode Straight|IambicA|IambicB] TAVOW DATA_DIR [WORK]

--load runs two busy processes (one a core) during the keying; --hold holds every press that long (a tap);
--mode keys the paddles' keyer instead (key up to silence then means nothing, the count of marks does).
"""

import os
import random
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "journeys"))
import journey  # noqa: E402


class TimedRecorder(journey.Recorder):
    """The journey's recorder, also noting when each chunk arrived (CLOCK_MONOTONIC) and how many samples
    had come by then."""

    def __init__(self, env, work):
        self.arrivals = []
        super().__init__(env, work)

    def _arrived(self, count):
        self.arrivals.append((time.monotonic(), count))


journey.Recorder = TimedRecorder


def sample_clock(arrivals):
    """A function giving the CLOCK_MONOTONIC time [s] at which a sample (by its index) was played."""
    import numpy as np
    rate = journey.RATE
    best = {}
    for t, n in arrivals:
        second = n // rate
        c = t - n / rate
        if second not in best or c < best[second][0]:
            best[second] = (c, n)
    points = sorted(best.values(), key=lambda p: p[1])[2:]  # the first seconds: parec settling
    ns = np.array([p[1] for p in points], dtype=float)
    cs = np.array([p[0] for p in points])
    # A line through the lower envelope: fit, drop points above it, fit again.
    for _ in range(3):
        slope, origin = np.polyfit(ns, cs, 1)
        residual = cs - (origin + slope * ns)
        keep = residual <= np.percentile(residual, 50)
        if keep.sum() < 4:
            break
        ns, cs = ns[keep], cs[keep]
    slope, origin = np.polyfit(ns, cs, 1)
    return lambda i: origin + slope * i + i / rate


class KeyListener:
    """xev on a window: the X server's timestamp [ms] of each key press and release it sees."""

    def __init__(self, window, env):
        self.events = []
        self._proc = subprocess.Popen(["xev", "-id", window, "-event", "keyboard"], env=env,
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        kind, stamp = None, None
        for line in self._proc.stdout:
            if line.startswith("KeyPress event"):
                kind, stamp = True, None
            elif line.startswith("KeyRelease event"):
                kind, stamp = False, None
            m = re.search(r"\btime (\d+)", line)
            if m and kind is not None:
                stamp = int(m.group(1))
            m = re.search(r"\bkeycode (\d+)", line)
            if m and kind is not None and stamp is not None:
                self.events.append((kind, stamp, int(m.group(1))))
                kind = None

    def stop(self):
        self._proc.terminate()
        self._proc.wait(5)


def unwrap_ms(x_ms):
    """An X timestamp (32-bit milliseconds of CLOCK_MONOTONIC) as CLOCK_MONOTONIC seconds, mid-millisecond."""
    now_ms = int(time.monotonic() * 1000)
    full = now_ms - ((now_ms - x_ms) % (1 << 32))
    return (full + 0.5) / 1000


def percentile(values, p):
    import numpy as np
    return float(np.percentile(np.array(values), p)) if values else float("nan")


def keying(code, keys, seed, hold_s):
    rnd = random.Random(seed)
    args = []
    for k in range(keys):
        pause = 1.5 if k % 10 == 0 else rnd.uniform(0.25, 0.40)
        hold = hold_s if hold_s else rnd.uniform(0.10, 0.22)
        args += ["sleep", "%.3f" % pause, "keydown", str(code), "sleep", "%.3f" % hold, "keyup", str(code)]
    return args


def body(w, keys, load, hold_s, mode):
    w.seed_options(15)
    w.seed_settings("[Sending]\nKeyerMode=%s\n" % mode)
    w.start_program()
    code = w.keycode("Control_L")
    w.activate(journey.MAIN)
    w.key("alt+r", "n")  # Train > Send Practice
    window = w.activate("^Send Practice$")
    time.sleep(2.0)  # the sound streams settle
    listener = KeyListener(window, dict(os.environ))
    busy = []
    if load:
        busy = [subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"]) for _ in range(2)]
    try:
        start = w.mark()
        w.xdotool(keying(code, keys, 7, hold_s), timeout=keys * 2 + 60)
        time.sleep(1.0)
        end = w.mark()
    finally:
        for p in busy:
            p.kill()
            p.wait(5)
        listener.stop()
    at = sample_clock(w.recorder.arrivals)
    found = journey.marks(w.recorder.samples(start, end), w.tone)[0]
    edges = [(True, at(start + on)) for on, _ in found] + [(False, at(start + off)) for _, off in found]
    down, up, first, missing = [], [], [], 0
    presses = 0
    last = False
    for kind, x_ms, keycode in listener.events:
        if keycode != code or kind == last:
            continue  # another key, or a repeat of the state the key is already in
        last = kind
        t = unwrap_ms(x_ms)
        later = [e for k, e in edges if k == kind and t - 0.005 <= e <= t + 0.2]
        if not later:
            missing += 1
            continue
        delay = (min(later) - t) * 1000
        (down if kind else up).append(delay)
        if kind:
            if presses % 10 == 0:
                first.append(delay)
            presses += 1
    load_text = "loaded (two busy processes)" if load else "quiet"
    w.recorder.save("sidetone.wav", start, end)
    with open(os.path.join(w.work, "events.txt"), "w") as f:
        for kind, x_ms, keycode in listener.events:
            f.write("%s %d %d %.4f\n" % ("down" if kind else "up", x_ms, keycode, unwrap_ms(x_ms)))
        for kind, t in sorted(edges, key=lambda e: e[1]):
            f.write("tone-%s %.4f\n" % ("on" if kind else "off", t))
    journey.log("%s, %d presses, %d marks heard, %d events without a tone edge" % (load_text, len(down),
                                                                                   len(found), missing))
    for name, v in (("key down -> tone", down), ("key up -> silence", up), ("first press after 1.5 s", first)):
        journey.log("%-26s median %5.1f ms  p90 %5.1f ms  max %5.1f ms  (n=%d)"
                    % (name, percentile(v, 50), percentile(v, 90), max(v) if v else float("nan"), len(v)))
    w.check(len(down) >= keys * 0.9 and len(up) >= keys * 0.9, "a tone edge for each key event: %d presses, "
            "%d releases of %d" % (len(down), len(up), keys))


def main(argv):
    keys, load, hold_s, mode, rest = 60, False, None, "Straight", [argv[0]]
    i = 1
    while i < len(argv):
        if argv[i] == "--keys":
            keys = int(argv[i + 1])
            i += 2
        elif argv[i] == "--hold":
            hold_s = float(argv[i + 1]) / 1000
            i += 2
        elif argv[i] == "--mode":
            mode = argv[i + 1]
            i += 2
        elif argv[i] == "--load":
            load = True
            i += 1
        else:
            rest.append(argv[i])
            i += 1
    if len(rest) < 4:
        rest.append(os.path.join("/tmp", "tavo-bench"))
    journey.run(rest, "SidetoneOutside" + ("Loaded" if load else ""), lambda w: body(w, keys, load, hold_s, mode))


if __name__ == "__main__":
    main(sys.argv)
