#!/usr/bin/python3
"""The shared fixture of the journey tests: the real program on a virtual display, driven from outside.

A journey starts a private world (Xvfb on a display it picks itself, the openbox window manager, a private
D-Bus session with the accessibility bus, a private PulseAudio daemon with a null sink that is recorded all
along), starts the built `tavow` in it with a home of its own (optionally seeded with tavow.def, zarelo.conf
and course-progress.json), and drives it as a user does: keys and access keys through XTest (xdotool), what
is shown read back through AT-SPI, what is heard read from the null sink's monitor.

A journey script does

    def body(w):
        w.seed_options(41)          # tavow.def: 41 wpm
        w.seed_course(10)           # course-progress.json: lesson 10 reached
        w.start_program()
        w.activate(journey.MAIN)
        w.key("alt+r", "h")         # Train > Character Drill
        ...
        w.check(condition, "what was expected: what was found")

    journey.run(sys.argv, "NAME", body)   # argv: TAVOW DATA_DIR [WORK_DIR]

and exits 0 when every check held, 1 when one did not (each failed check is printed as "FAILED: ..."), 2 when
the world could not be set up (no display, no sound server, no program on the accessibility bus). Everything it
started is stopped at the end, whatever happened. Every wait has a bound. The work folder (the program's home,
the recordings as WAV, screenshots, the program's output) is kept under the build tree for inspection.
"""

import os
import re
import shutil
import subprocess
import sys
import threading
import time
import wave
import zlib
import struct

RATE = 48000  # [Hz] the null sink's rate, recorded as 16-bit mono
MORSE = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.", "H": "....", "I": "..",
    "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.", "O": "---", "P": ".--.", "Q": "--.-", "R": ".-.",
    "S": "...", "T": "-", "U": "..-", "V": "...-", "W": ".--", "X": "-..-", "Y": "-.--", "Z": "--..",
    "0": "-----", "1": ".----", "2": "..---", "3": "...--", "4": "....-", "5": ".....", "6": "-....",
    "7": "--...", "8": "---..", "9": "----.", ".": ".-.-.-", ",": "--..--", "?": "..--..", "/": "-..-.",
    "=": "-...-", "-": "-....-", ":": "---...", ";": "-.-.-.", "(": "-.--.", ")": "-.--.-", "'": ".----.",
    "\"": ".-..-.", "+": ".-.-.", "@": ".--.-.", "!": "-.-.--",
}
FROM_MORSE = {v: k for k, v in MORSE.items()}
# The course's characters in the order the lessons bring them in (the program's default order).
COURSE_ORDER = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X"

SETUP_FAILED = 2
MAIN = "^Zarelo$"  # the main window's title at start-up


class SetupError(Exception):
    """The world could not be set up: the journey cannot say anything about the program."""


class Abort(Exception):
    """A step could not go on (a window did not come): the checks so far are reported, and this one."""


def log(text):
    print(text, flush=True)


def quiet_run(args, timeout, **kw):
    """Runs a helper program, at most `timeout` seconds; returns its output (empty when it did not end)."""
    try:
        return subprocess.run(args, capture_output=True, timeout=timeout, **kw).stdout.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return ""


def wait_for(condition, timeout, step=0.1):
    """Polls `condition` until it returns something true or `timeout` seconds pass; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(step)


# ----------------------------------------------------------------------------------------------- the sound


class Recorder:
    """Records the null sink's monitor from start to end; positions are sample numbers since the start."""

    def __init__(self, env, work):
        self._chunks = []
        self._count = 0
        self._lock = threading.Lock()
        self.work = work
        self._proc = subprocess.Popen(
            ["parec", "--device=nullsink.monitor", "--format=s16le", "--rate=%d" % RATE, "--channels=1",
             "--latency-msec=10"], env=env, stdout=subprocess.PIPE, stderr=open(os.path.join(work, "parec.err"), "wb"))
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        leftover = b""
        while True:
            data = self._proc.stdout.read1(65536) if hasattr(self._proc.stdout, "read1") else self._proc.stdout.read(4096)
            if not data:
                return
            data = leftover + data
            usable = len(data) // 2 * 2
            leftover = data[usable:]
            with self._lock:
                self._chunks.append(data[:usable])
                self._count += usable // 2
                self._arrived(self._count)

    def _arrived(self, count):
        """Called under the lock as each chunk comes in, with the samples recorded so far (a hook for timing)."""

    def position(self):
        with self._lock:
            return self._count

    def running(self):
        return self._proc.poll() is None

    def samples(self, start=0, end=None):
        """The recorded samples [start, end) as floats in -1..1 (numpy array)."""
        import numpy as np
        with self._lock:
            if len(self._chunks) > 1:
                self._chunks = [b"".join(self._chunks)]
            data = self._chunks[0] if self._chunks else b""
        x = np.frombuffer(data, dtype="<i2")
        end = len(x) if end is None else min(end, len(x))
        return x[start:end].astype(np.float64) / 32768.0

    def save(self, name, start=0, end=None):
        """Writes [start, end) as a plain 16-bit WAV into the work folder; returns its path."""
        import numpy as np
        x = self.samples(start, end)
        path = os.path.join(self.work, name)
        with wave.open(path, "wb") as f:
            f.setnchannels(1)
            f.setsampwidth(2)
            f.setframerate(RATE)
            f.writeframes(np.clip(np.round(x * 32768.0), -32768, 32767).astype("<i2").tobytes())
        return path

    def stop(self):
        if self._proc.poll() is None:
            self._proc.terminate()
            try:
                self._proc.wait(5)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait(5)
        self._thread.join(5)


def envelope(x, freq, smooth_ms):
    """The tone's amplitude at `freq` over time: the signal mixed down and averaged over `smooth_ms` (centred)."""
    import numpy as np
    n = len(x)
    if n == 0:
        return np.zeros(0)
    t = np.arange(n) / RATE
    i = x * np.cos(2 * np.pi * freq * t)
    q = x * np.sin(2 * np.pi * freq * t)
    # Whole periods of the tone, so that the double-frequency ripple cancels.
    period = RATE / freq
    length = max(1, int(round(max(1, round(smooth_ms / 1000 * freq)) * period)))

    def average(v):
        c = np.concatenate(([0.0], np.cumsum(v)))
        out = np.empty(n)
        half = length // 2
        lo = np.clip(np.arange(n) - half, 0, n)
        hi = np.clip(np.arange(n) - half + length, 0, n)
        out[:] = (c[hi] - c[lo]) / np.maximum(hi - lo, 1)
        return out

    return 2 * np.sqrt(average(i) ** 2 + average(q) ** 2)


def marks(x, freq, smooth_ms=1.0, threshold=None, least_ms=0.0):
    """The tone's marks in `x` as (on, off) in samples, edges at the half-amplitude crossing, interpolated.

    `threshold` is an amplitude; by default half the loudest amplitude heard. Marks shorter than `least_ms`
    are dropped and gaps shorter than it closed (for noisy recordings)."""
    import numpy as np
    env = envelope(x, freq, smooth_ms)
    if len(env) == 0:
        return [], 0.0
    peak = float(np.percentile(env, 99.9)) if threshold is None else 2 * threshold
    thr = peak / 2 if threshold is None else threshold
    if peak < 0.01:
        return [], peak
    above = env > thr
    change = np.flatnonzero(np.diff(above.astype(np.int8)))

    def crossing(k):
        a, b = env[k], env[k + 1]
        return k + (thr - a) / (b - a) if b != a else k + 0.5

    out = []
    on = 0.0 if above[0] else None
    for k in change:
        if above[k + 1]:
            on = crossing(k)
        elif on is not None:
            out.append([on, crossing(k)])
            on = None
    if on is not None:
        out.append([on, float(len(x))])
    least = least_ms / 1000 * RATE
    if least > 0:
        merged = []
        for m in out:
            if merged and m[0] - merged[-1][1] < least:
                merged[-1][1] = m[1]
            else:
                merged.append(m)
        out = [m for m in merged if m[1] - m[0] >= least]
    return [tuple(m) for m in out], peak


def decode(mark_list, dit_ms):
    """Morse text from marks (on, off in samples) keyed at about `dit_ms`; word gaps become spaces."""
    dit = dit_ms / 1000 * RATE
    text, pattern = "", ""
    for k, (on, off) in enumerate(mark_list):
        pattern += "-" if off - on > 2 * dit else "."
        gap = mark_list[k + 1][0] - off if k + 1 < len(mark_list) else None
        if gap is None or gap > 2 * dit:
            text += FROM_MORSE.get(pattern, "#")
            pattern = ""
            if gap is not None and gap > 5 * dit:
                text += " "
    return text


def noise_figures(x, freq, bandwidth_hz=None):
    """What a recording of a keyed tone in noise holds: (marks, SNR [dB], noise bandwidth [Hz]). The SNR: the
    tone's power while keyed (peak squared over two, measured inside the marks less the noise there) over the
    noise power (measured inside the gaps, away from the edges), counting only the noise within `bandwidth_hz`
    around the tone when given; the noise's bandwidth: its power over its density at the tone."""
    import numpy as np
    found, _ = marks(x, freq, smooth_ms=5.0, least_ms=10.0)
    margin = int(0.010 * RATE)
    on_parts, off_parts = [], []
    for k, (on, off) in enumerate(found):
        on, off = int(on), int(off)
        if off - on > 3 * margin:
            on_parts.append(x[on + margin:off - margin])
        if k + 1 < len(found):
            nxt = int(found[k + 1][0])
            if nxt - off > 3 * margin:
                off_parts.append(x[off + margin:nxt - margin])
    if not on_parts or not off_parts:
        return found, float("nan"), float("nan")
    noise = float(np.mean(np.concatenate(off_parts) ** 2))
    tone = float(np.mean(np.concatenate(on_parts) ** 2)) - noise
    seg = 4096
    window = np.hanning(seg)
    spectra = [np.abs(np.fft.rfft(p[i:i + seg] * window)) ** 2
               for p in off_parts for i in range(0, len(p) - seg, seg // 2)]
    bandwidth = float("nan")
    if spectra:
        psd = np.mean(spectra, axis=0)
        df = RATE / seg
        k = int(round(freq / df))
        peak = float(np.mean(psd[k - 3:k + 4]))
        bandwidth = float(np.sum(psd)) * df / peak if peak > 0 else float("nan")
        if bandwidth_hz is not None and np.sum(psd) > 0:
            f = np.arange(len(psd)) * df
            noise *= float(np.sum(psd[np.abs(f - freq) <= bandwidth_hz / 2]) / np.sum(psd))
    snr = 10 * np.log10(tone / noise) if tone > 0 and noise > 0 else float("nan")
    return found, snr, bandwidth


def digital_silences(x, least_ms):
    """Stretches of exactly-zero samples at least `least_ms` long: (start, end) in samples."""
    import numpy as np
    zero = np.concatenate(([False], x == 0.0, [False]))
    d = np.diff(zero.astype(np.int8))
    starts, ends = np.flatnonzero(d == 1), np.flatnonzero(d == -1)
    least = least_ms / 1000 * RATE
    return [(int(s), int(e)) for s, e in zip(starts, ends) if e - s >= least]


class LiveDecoder:
    """Decodes what the recorder hears from a position on, as it sounds: a character comes out once the gap
    after it is long enough to be sure that it ended; a word gap becomes a space before the next word."""

    def __init__(self, recorder, start, freq, dit_ms):
        self.recorder, self.freq, self.dit_ms = recorder, freq, dit_ms
        self.pos = start  # samples before it are decoded
        self.text = ""
        self.last_tone = None  # sample position of the latest tone heard
        self.amplitude = None
        self._last_off = None  # where the latest character decoded ended

    def poll(self):
        """Decodes what came since the last call; returns the new text."""
        end = self.recorder.position()
        x = self.recorder.samples(self.pos, end)
        if len(x) < RATE // 10:
            return ""
        found, peak = marks(x, self.freq, 1.0, None if self.amplitude is None else self.amplitude / 2)
        if not found:
            return ""
        if self.amplitude is None:
            self.amplitude = peak
        self.last_tone = self.pos + found[-1][1]
        dit = self.dit_ms / 1000 * RATE
        complete = None  # the last mark that ends a character for certain
        for k, (on, off) in enumerate(found):
            following = found[k + 1][0] if k + 1 < len(found) else len(x)
            if off < len(x) - 1 and following - off > 2 * dit:
                complete = k
        if complete is None:
            return ""
        new = decode(found[:complete + 1], self.dit_ms)
        if self._last_off is not None and self.pos + found[0][0] - self._last_off > 5 * dit:
            new = " " + new
        self._last_off = self.pos + found[complete][1]
        self.pos = int(self._last_off + dit)
        self.text += new
        return new


# ----------------------------------------------------------------------------------------------- the world


class World:
    def __init__(self, argv, name):
        if len(argv) < 3:
            print("usage: %s TAVOW DATA_DIR [WORK_DIR]" % argv[0], file=sys.stderr)
            sys.exit(SETUP_FAILED)
        self.program = os.path.abspath(argv[1])
        self.data = os.path.abspath(argv[2])
        base = argv[3] if len(argv) > 3 else os.path.join("/tmp", "tavo-journeys")
        self.name = name
        self.work = os.path.join(os.path.abspath(base), name)
        self.failures = []
        self.procs = []  # (name, Popen) in the order started
        self.recorder = None
        self.app = None
        self.child = None
        self.env = None
        self.display = None
        self._shot = 0

    # --- set-up and tear-down

    def __enter__(self):
        shutil.rmtree(self.work, ignore_errors=True)
        self.home = os.path.join(self.work, "home")
        for d in ("config/zarelo", "data/zarelo", "run", "cwd", "pulse-home"):
            os.makedirs(os.path.join(self.home, d), exist_ok=True)
        os.chmod(os.path.join(self.home, "run"), 0o700)
        self.cwd = os.path.join(self.home, "cwd")
        if not os.access(self.program, os.X_OK):
            raise SetupError("no program at %s: build the target tavow first" % self.program)
        if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
            raise SetupError("no session bus: run the journey under dbus-run-session")
        try:
            self._start_display()
            self._start_sound()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is Abort:
            self.failures.append(str(value))
            log("ABORTED: %s" % value)
            self.screenshot("aborted")
        elif kind is not None and kind is not SetupError and not issubclass(kind, SystemExit):
            self.failures.append("the journey broke: %s: %s" % (kind.__name__, value))
            self.screenshot("broken")
        self.close()
        if kind is SetupError:
            print("SETUP FAILED: %s" % value, file=sys.stderr)
            sys.exit(SETUP_FAILED)
        if kind is not None and issubclass(kind, SystemExit):
            return False
        if self.failures:
            log("\n%s: %d check(s) failed (work folder %s):" % (self.name, len(self.failures), self.work))
            for f in self.failures:
                log("FAILED: %s" % f)
            sys.exit(1)
        log("\n%s: every check held" % self.name)
        sys.exit(0)

    def _spawn(self, name, args, **kw):
        out = open(os.path.join(self.work, name + ".log"), "wb")
        kw.setdefault("stdout", out)
        kw.setdefault("stderr", subprocess.STDOUT)
        p = subprocess.Popen(args, **kw)
        self.procs.append((name, p))
        return p

    def _start_display(self):
        read_end, write_end = os.pipe()
        xvfb = self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24",
                                    "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        import select
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([pipe], [], [], 0.5)
                if ready:
                    chunk = os.read(pipe.fileno(), 1)
                    if not chunk:
                        break
                    number += chunk
        if not number.strip() or xvfb.poll() is not None:
            raise SetupError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        os.environ["DISPLAY"] = self.display
        self._spawn("openbox", ["openbox", "--sm-disable"], env=dict(os.environ, HOME=self.home))
        # The window manager is up once it has named itself on the root window.
        if not wait_for(lambda: b"_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True).stdout, 10, 0.2):
            raise SetupError("the window manager (openbox) did not start")

    def _start_sound(self):
        senv = dict(os.environ, HOME=os.path.join(self.home, "pulse-home"),
                    XDG_RUNTIME_DIR=os.path.join(self.home, "run"))
        senv.pop("PULSE_SERVER", None)
        r = subprocess.run(
            ["pulseaudio", "-n", "--daemonize=yes", "--system=false", "--exit-idle-time=-1",
             "--use-pid-file=yes", "-L", "module-native-protocol-unix auth-anonymous=1",
             "-L", "module-null-sink sink_name=nullsink rate=%d channels=1" % RATE],
            env=senv, capture_output=True, timeout=30)
        socket = os.path.join(self.home, "run", "pulse", "native")
        self.pulse_env = dict(os.environ, PULSE_SERVER="unix:" + socket, HOME=senv["HOME"],
                              XDG_RUNTIME_DIR=senv["XDG_RUNTIME_DIR"])
        self._pulse_started = True
        if r.returncode != 0 or not wait_for(lambda: subprocess.run(
                ["pactl", "list", "short", "sinks"], env=self.pulse_env, capture_output=True).returncode == 0, 10):
            raise SetupError("pulseaudio did not start: %s" % (r.stderr.decode(errors="replace").strip()))
        # Silence into the sink keeps its monitor running in real time.
        self._spawn("silence", ["pacat", "--device=nullsink", "--format=s16le", "--rate=%d" % RATE,
                                "--channels=1", "--latency-msec=20"], env=self.pulse_env,
                    stdin=open("/dev/zero", "rb"))
        self.recorder = Recorder(self.pulse_env, self.work)
        if not wait_for(lambda: self.recorder.position() > RATE // 2, 10):
            raise SetupError("the null sink's monitor records nothing")

    def close(self):
        self.stop_program()
        if self.recorder is not None:
            try:
                self.recorder.save("recording.wav")
            except Exception:
                pass
            self.recorder.stop()
        for name, p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(5)
        if getattr(self, "_pulse_started", False):
            subprocess.run(["pulseaudio", "--kill"], env=dict(self.pulse_env), capture_output=True, timeout=10)

    # --- the program's files

    def seed_options(self, speed, char_speed=None, tone=600):
        """Writes tavow.def into the program's working folder in its shorter layout, which ends after the main
        window's lines (the lines after them keep the program's own values): code speed `speed`, character
        speed `char_speed` (the same by default), the standard durations for them, the tone in Hz."""
        char_speed = char_speed or speed
        unit = int(round(1025 / char_speed))  # the program's unit for its standard timing
        unit_s = int(round(1025 / speed))
        extra = int(round(0.13 * (50 * unit_s - 50 * unit)))
        lines = ["TRUE", "FALSE", "FALSE", "TRUE", "FALSE", "FALSE", "C", "FALSE", str(speed), str(char_speed),
                 "FALSE", " 1.00000000000000E+0000", str(tone), str(unit), str(3 * unit), str(unit),
                 str(3 * unit_s + extra), str(7 * unit_s + extra),
                 "-6", "Courier New", "0", "10", "Regular", "BothScrollbars", "FALSE", "FALSE"]
        with open(os.path.join(self.cwd, "tavow.def"), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))
        self.tone = tone
        self.dit_ms = unit

    def seed_settings(self, text):
        """Writes zarelo.conf (the program's own settings, an INI text) in its configuration folder."""
        with open(os.path.join(self.home, "config", "zarelo", "zarelo.conf"), "w") as f:
            f.write(text)

    def seed_course(self, lesson, minutes=1, pass_mark=90.0):
        """Writes course-progress.json: the course reached `lesson`, lessons last `minutes`."""
        import json
        root = {"format": "zarelo course progress", "version": 1, "order": " ".join(COURSE_ORDER),
                "lesson": lesson, "passMark": pass_mark, "minutes": minutes, "lessons": []}
        with open(os.path.join(self.home, "data", "zarelo", "course-progress.json"), "w") as f:
            json.dump(root, f)

    # --- the program

    def start_program(self, text=None, args=()):
        """Starts the program (see _start); when it says that it runs silently (its sound stream did not play
        steadily within its limit, which a busy machine can cause), it is started once more, and the journey
        fails when it is silent again: a silent program can be neither heard nor timed."""
        self._start(text, args)
        if self._silent():
            log("the program runs silently (%s): started once more" % self._silent())
            self.stop_program()
            self._start(text, args)
            if self._silent():
                raise Abort("the program runs silently: %s" % self._silent())

    def _silent(self):
        try:
            with open(os.path.join(self.work, "tavow.log"), errors="replace") as f:
                return next((line.strip() for line in f if "runs silently" in line), "")
        except OSError:
            return ""

    def stop_program(self):
        if self.child is not None and self.child.poll() is None:
            self.child.terminate()
            try:
                self.child.wait(5)
            except subprocess.TimeoutExpired:
                self.child.kill()
                self.child.wait(5)

    def _start(self, text, args):
        """Starts tavow and waits for its main window on the accessibility bus. With a `text`, the program is
        given a file holding it: its run sounds at once, and no splash shows; without, the splash comes and is
        clicked away, as a user does."""
        command = [self.program]
        if text is not None:
            path = os.path.join(self.cwd, "start.txt")
            with open(path, "wb") as f:
                f.write(text.encode("latin-1") + b"\r\n")
            command.append(path)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1", "TAVO_DATA_DIR": self.data, "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"), "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"), "PULSE_SERVER": self.pulse_env["PULSE_SERVER"],
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        started = time.monotonic()
        self.child = subprocess.Popen(command + list(args), cwd=self.cwd, env=self.env,
                                      stdout=open(os.path.join(self.work, "tavow.log"), "wb"),
                                      stderr=subprocess.STDOUT)
        import pyatspi
        self.pyatspi = pyatspi

        def application():
            if self.child.poll() is not None:
                raise SetupError("the program ended at start-up (exit %s); see %s/tavow.log"
                                 % (self.child.returncode, self.work))
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                try:
                    app = desktop.getChildAtIndex(i)
                    if app is not None and app.get_process_id() == self.child.pid and app.childCount > 0:
                        return app
                except Exception:
                    continue
            return None

        self.app = wait_for(application, 60, 0.2)
        if self.app is None:
            raise SetupError("the program did not appear on the accessibility bus within 60 s")
        if text is None:
            # The splash: the program's first window shown that is not the main window; a click closes it.
            def splash():
                ids = quiet_run(["xdotool", "search", "--onlyvisible", "--pid", str(self.child.pid)], 10).split()
                main = set(self.window_ids("^Zarelo$"))
                return [w for w in ids if w not in main]
            shown = wait_for(splash, 20, 0.2)
            if shown:
                time.sleep(0.5)
                quiet_run(["xdotool", "mousemove", "--window", shown[-1], "40", "40", "click", "1"], 10)
        self.main_id = None
        self.main_id = self.window(MAIN, 30)
        if not self.main_id:
            raise SetupError("the main window did not show")
        # The program gives its sound stream 4 s to play steadily, and says so when it did not.
        time.sleep(max(1.0, started + 5.0 - time.monotonic()))
        if self._silent():
            return
        boxes = self.message_boxes()
        self.check(not boxes, "the program starts without a message: %r" % boxes)
        if boxes:
            raise Abort("a message at start-up")

    # --- windows

    def window_ids(self, title):
        # The main window's title names the text it holds (a lesson's, a file's): once found, it is known by
        # its window.
        if title == MAIN and getattr(self, "main_id", None):
            shown = quiet_run(["xdotool", "search", "--onlyvisible", "--pid", str(self.child.pid)], 10).split()
            return [self.main_id] if self.main_id in shown else []
        return quiet_run(["xdotool", "search", "--onlyvisible", "--name", title], 10).split()

    def window(self, title, timeout=10):
        """The X window id of a shown window whose title matches the regular expression `title`, or None."""
        found = wait_for(lambda: self.window_ids(title), timeout, 0.2)
        return found[-1] if found else None

    def need_window(self, title, timeout=10):
        w = self.window(title, timeout)
        if not w:
            self.screenshot("no-window")
            titles = [quiet_run(["xdotool", "getwindowname", i], 5).strip()
                      for i in quiet_run(["xdotool", "search", "--onlyvisible", "--pid", str(self.child.pid)],
                                         10).split()] if self.child else []
            raise Abort("no window titled %s came within %g s (shown: %s)"
                        % (title.strip("^$"), timeout, ", ".join(repr(t) for t in titles if t)))
        return w

    def activate(self, title, timeout=10):
        w = self.need_window(title, timeout)
        for attempt in range(3):
            quiet_run(["xdotool", "windowactivate", w], 10)
            if wait_for(lambda: quiet_run(["xdotool", "getactivewindow"], 10).strip() == w, 2):
                break
            quiet_run(["xdotool", "windowfocus", w], 10)
            if wait_for(lambda: quiet_run(["xdotool", "getwindowfocus"], 10).strip() == w, 1):
                break
        time.sleep(0.2)
        return w

    def gone(self, title, timeout=10):
        return wait_for(lambda: not self.window_ids(title), timeout, 0.2)

    # --- keys

    def key(self, *keys):
        """Presses keys (xdotool names: "alt+r", "Return") in the window that has the focus."""
        for k in keys:
            quiet_run(["xdotool", "key", "--clearmodifiers", k], 10)
            time.sleep(0.15)

    def type(self, text):
        if text:
            quiet_run(["xdotool", "type", "--delay", "12", text], 60)

    def keycode(self, keysym):
        """The keycode that the display gives `keysym` (e.g. Control_R): sent by number, it is that key alone."""
        r = subprocess.run(["xkbcomp", "-xkb", self.display, "-"], capture_output=True, timeout=10)
        text = r.stdout.decode(errors="replace")
        m = re.search(r"key\s+<(\w+)>\s*\{[^}]*\[\s*%s\b" % re.escape(keysym), text)
        if m:
            c = re.search(r"<%s>\s*=\s*(\d+);" % re.escape(m.group(1)), text)
            if c:
                return int(c.group(1))
        raise Abort("no keycode for %s on the display" % keysym)

    def xdotool(self, args, timeout=120):
        quiet_run(["xdotool"] + args, timeout)

    # --- what is shown (AT-SPI)

    def _windows(self):
        out = []
        try:
            for i in range(self.app.childCount):
                w = self.app.getChildAtIndex(i)
                if w is None:
                    continue
                s = w.getState()
                if s.contains(self.pyatspi.STATE_SHOWING):
                    out.append(w)
        except Exception:
            pass
        return out

    def accessible_window(self, title, timeout=5):
        pattern = re.compile(title)

        def find():
            for w in self._windows():
                if pattern.search(w.name or ""):
                    return w
            return None

        return wait_for(find, timeout, 0.2)

    def texts(self, title, timeout=5):
        """Every name and text shown in the window titled `title`: a list of (role, name, text)."""
        w = self.accessible_window(title, timeout)
        if w is None:
            raise Abort("the window %s is not on the accessibility bus" % title.strip("^$"))
        out = []

        def walk(node, depth):
            if depth > 30:
                return
            try:
                s = node.getState()
                if not s.contains(self.pyatspi.STATE_SHOWING):
                    return
                role = node.getRoleName()
                name = node.name or ""
                text = ""
                try:
                    t = node.queryText()
                    text = t.getText(0, t.characterCount)
                except Exception:
                    pass
                out.append((role, name, text))
                for i in range(node.childCount):
                    c = node.getChildAtIndex(i)
                    if c is not None:
                        walk(c, depth + 1)
            except Exception:
                return

        walk(w, 0)
        return out

    def shown(self, title, accessible_name=None, role=None, timeout=5):
        """The text of one control of a window, found by its accessible name (or the joined texts of all)."""
        items = self.texts(title, timeout)
        if accessible_name is None:
            return "\n".join(t or n for r, n, t in items if (role is None or r == role) and (t or n))
        for r, n, t in items:
            if n == accessible_name and (role is None or r == role):
                return t or n
        return None

    def labels(self, title, timeout=5):
        return [t or n for r, n, t in self.texts(title, timeout) if r == "label" and (n or t)]

    def answer_box(self, key="Return"):
        """Answers the message box shown (as the accessibility bus sees it) with a key (Return: its default
        button), sent to it when the window system knows it by its title, else to the focus, which a modal box
        holds; returns whether it went."""
        for attempt in range(3):
            boxes = self.message_boxes()
            if not boxes:
                return True
            title = "^%s$" % next(iter(boxes))
            if self.window(title, 0.5):
                self.activate(title, 2)
            self.key(key)
            if wait_for(lambda: not self.message_boxes(), 3, 0.2):
                return True
            # A box that the window system does not give the focus to (one opened over a window kept on top):
            # its default button is pressed as a screen reader presses it.
            box = self.accessible_window(title, 1)
            if box is not None and self.press_button(box, ("OK", "&OK", "Yes", "&Yes")):
                log("(the message box was answered through its accessible action)")
                wait_for(lambda: not self.message_boxes(), 3, 0.2)
        return not self.message_boxes()

    def press_button(self, window, captions):
        """Chooses the first button of an accessible window whose name is one of `captions`."""
        stack = [window]
        while stack:
            node = stack.pop()
            try:
                if node.getRoleName() == "push button" and (node.name or "").replace("&", "") in captions:
                    node.queryAction().doAction(0)
                    return True
                stack.extend(c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None)
            except Exception:
                continue
        return False

    def message_boxes(self):
        """The texts of the program's message boxes now shown: {title: joined labels}."""
        out = {}
        for w in self._windows():
            if (w.name or "") in ("Information", "Error", "Confirm", "Warning"):
                out[w.name] = " ".join(self.labels("^%s$" % re.escape(w.name), 1))
        return out

    # --- sound

    def mark(self):
        return self.recorder.position()

    def heard(self, start, end=None, smooth_ms=1.0, least_ms=0.0):
        """The marks heard from `start` (to `end`), as (on, off) sample positions relative to `start`."""
        return marks(self.recorder.samples(start, end), self.tone, smooth_ms, least_ms=least_ms)[0]

    def wait_for_tone(self, start, timeout):
        """Waits until a tone has been heard after `start`; returns whether one was."""
        return bool(wait_for(lambda: self.heard(max(start, self.mark() - 5 * RATE)) or
                             (self.mark() - start < 5 * RATE and self.heard(start)), timeout, 0.2))

    def wait_for_quiet(self, start, quiet_s, timeout, smooth_ms=1.0, least_ms=0.0):
        """Waits until, after some tone since `start`, `quiet_s` seconds have passed without tone; returns the
        marks heard from `start` (relative to it), or None when the tone did not stop within `timeout`."""
        def done():
            found = self.heard(start, None, smooth_ms, least_ms)
            if not found:
                return None
            return found if self.mark() - start - found[-1][1] > quiet_s * RATE else None
        return wait_for(done, timeout, 0.25)

    def decode_heard(self, start, end=None):
        return decode(self.heard(start, end), self.dit_ms)

    # --- checks and pictures

    def check(self, condition, message):
        """Notes a check: `message` says what was expected and what was found; a false `condition` fails the
        journey at its end (the later steps still run, so that one run shows every fault)."""
        if condition:
            log("ok: %s" % message)
            return True
        self.failures.append(message)
        log("FAILED: %s" % message)
        self.screenshot("failed")
        return False

    def screenshot(self, what):
        """Writes a picture of the whole display (PNG) into the work folder; returns its path or None."""
        if not self.display:
            return None
        self._shot += 1
        path = os.path.join(self.work, "%02d-%s.png" % (self._shot, what))
        try:
            r = subprocess.run(["xwd", "-root", "-silent", "-display", self.display], capture_output=True,
                               timeout=20)
            if r.returncode != 0:
                return None
            write_png(path, *xwd_pixels(r.stdout))
            return path
        except Exception:
            return None


def xwd_pixels(data):
    """(width, height, RGB rows) of a 24- or 32-bit ZPixmap xwd dump."""
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    offset = header_size + ncolors * 12
    step = bits_per_pixel // 8
    if step not in (3, 4):
        raise ValueError("xwd with %d bits a pixel" % bits_per_pixel)
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        px = bytearray(width * 3)
        if byte_order == 0:  # least significant byte first: blue, green, red
            px[0::3], px[1::3], px[2::3] = line[2::step], line[1::step], line[0::step]
        else:
            first = step - 3
            px[0::3], px[1::3], px[2::3] = line[first::step], line[first + 1::step], line[first + 2::step]
        rows.append(bytes(px))
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def run(argv, name, body):
    """Runs `body(world)` in a world of its own and exits with the journey's status."""
    try:
        world = World(argv, name)
        with world:
            body(world)
    except SetupError as error:
        print("SETUP FAILED: %s" % error, file=sys.stderr)
        sys.exit(SETUP_FAILED)
