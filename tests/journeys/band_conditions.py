#!/usr/bin/python3
"""Journey: band conditions on, a text run through noise; conditions off, the plain tone.

With noise on at +10 dB in 500 Hz (kept in zarelo.conf, as the Band Conditions window keeps it), a
Translate > Text run is recorded: the noise must be there at the set signal-to-noise ratio, as the program
defines it (the tone's power while keyed, peak squared over two, over the noise power in the receiver's
band), measured from the recording to within 1.5 dB, and the run must carry no stretch of digital silence (the
band does not drop out between the marks). Then the Band Conditions window turns noise off and the same text
is run again: the tone is the plain one, with no noise between marks, and each mark and space lasts what the
Code Attributes dialog says (read from the dialog), to within 2 ms of the recording.

    dbus-run-session -- /usr/bin/python3 band_conditions.py TAVOW DATA_DIR [WORK_DIR]
"""

import sys
import time

import journey

SNR_DB = 10.0
BANDWIDTH_HZ = 500.0
TEXT = "PARIS MOTO"
SPEED = 41
TOLERANCE_MS = 2.0


def idle(w):
    """Whether the main window's caption bar says that no run is under way (it names the run while one is)."""
    return any(r == "label" and n == "TAVO" for r, n, t in w.texts(journey.MAIN))


def run_text(w):
    """Translate > Text with the memo's text; returns the recording's start and end positions of the run. Its
    end is told by the caption bar (noise may go on sounding while the band is open)."""
    w.activate(journey.MAIN)
    start = w.mark()
    w.key("alt+t", "t")
    if not w.wait_for_tone(start, 10):
        raise journey.Abort("the text run did not sound")
    if not journey.wait_for(lambda: idle(w), 30, 0.2):
        raise journey.Abort("the text run did not end")
    time.sleep(0.5)
    return start, w.mark()


def noisy_run(w, start, end):
    x = w.recorder.samples(start, end)
    w.recorder.save("noisy-run.wav", start, end)
    # The receiver's filter has a noise bandwidth of exactly the one set, so all the noise heard is the noise
    # "in the band" of the program's definition; the share inside a rectangle of that width is shown too.
    found, snr, bandwidth = journey.noise_figures(x, w.tone)
    in_rectangle = journey.noise_figures(x, w.tone, BANDWIDTH_HZ)[1]
    journey.log("noisy run: SNR %.2f dB (%.2f dB counting only the noise within %g Hz of the tone), noise "
                "bandwidth about %.0f Hz, %d marks" % (snr, in_rectangle, BANDWIDTH_HZ / 2, bandwidth, len(found)))
    if len(found) < 10:
        w.check(False, "the noisy run's marks are heard: %d found" % len(found))
        return
    w.check(journey.decode(found, w.dit_ms) == TEXT, "the noisy run sounds the text: heard %r"
            % journey.decode(found, w.dit_ms))
    w.check(abs(snr - SNR_DB) <= 1.5, "the noise sits at the set SNR of %+.1f dB in %g Hz: measured %s"
            % (SNR_DB, BANDWIDTH_HZ, "%+.2f dB" % snr if snr == snr else "no noise between the marks at all"))
    first, last = int(found[0][0]), int(found[-1][1])
    silences = journey.digital_silences(x[first:last], 5.0)
    w.check(not silences, "no digital silence inside the noisy run: %d stretch(es) of zeros, the first at %s ms"
            % (len(silences), [round((s + first) / 48.0, 1) for s, e in silences[:3]]))


def code_attributes(w):
    """The timing as the Code Attributes dialog shows it [ms]."""
    w.activate(journey.MAIN)
    w.key("alt+o", "a")
    w.need_window("^Code Attributes$", 10)
    fields = {}
    for role, name, text in w.texts("^Code Attributes$"):
        if role == "text" and text.strip():
            fields[name] = text.strip()
    w.activate("^Code Attributes$")
    w.key("Escape")
    w.gone("^Code Attributes$", 5)

    def value(prefix):
        for name, text in fields.items():
            if name.startswith(prefix):
                return float(text)
        raise journey.Abort("the Code Attributes dialog shows no field %r: %r" % (prefix, fields))

    delay = value("Delay for fast CPU")
    return {k: value(p) * delay for k, p in (
        ("dot", "Duration of dots"), ("dash", "Duration of dashes"), ("after", "Pause after dots/dashes"),
        ("char", "Pause between characters"), ("word", "Pause between words"), ("tone", "Frequency of tone"))}


def expected_spans(text, a):
    """The marks and spaces [ms] the text sounds with: per character its elements, each followed by the pause
    after it; a character gap after each character but a space; a word gap for a space."""
    spans = []  # ("mark"|"space", ms)
    for ch in text:
        if ch == " ":
            spans[-1] = ("space", spans[-1][1] + a["word"])
            continue
        for e in journey.MORSE[ch]:
            spans.append(("mark", a["dot"] if e == "." else a["dash"]))
            spans.append(("space", a["after"]))
        spans[-1] = ("space", spans[-1][1] + a["char"])
    return spans[:-1]  # the line's end is silence


def plain_run(w, start, end, attributes):
    import numpy as np
    x = w.recorder.samples(start, end)
    w.recorder.save("plain-run.wav", start, end)
    found, peak = journey.marks(x, attributes["tone"], smooth_ms=1.0)
    measured = []
    for k, (on, off) in enumerate(found):
        measured.append(("mark", (off - on) / 48.0))
        if k + 1 < len(found):
            measured.append(("space", (found[k + 1][0] - off) / 48.0))
    expected = expected_spans(TEXT, attributes)
    if len(measured) != len(expected):
        w.check(False, "the plain run sounds %d marks and spaces, the text %d: heard %r"
                % (len(measured), len(expected), journey.decode(found, attributes["dot"])))
        return
    errors = [m[1] - e[1] for m, e in zip(measured, expected)]
    worst = int(np.argmax(np.abs(errors)))
    journey.log("plain run: %d spans, error median %.2f ms, worst %.2f ms (%s of %.1f ms measured %.2f)"
                % (len(errors), float(np.median(np.abs(errors))), errors[worst], expected[worst][0],
                   expected[worst][1], measured[worst][1]))
    w.check(abs(errors[worst]) <= TOLERANCE_MS,
            "each mark and space lasts what Code Attributes say, within %g ms: the worst, a %s of %.1f ms, "
            "lasted %.2f ms" % (TOLERANCE_MS, expected[worst][0], expected[worst][1], measured[worst][1]))
    quiet = []
    for k in range(len(found) - 1):
        a, b = int(found[k][1]) + 480, int(found[k + 1][0]) - 480
        if b > a:
            quiet.append(x[a:b])
    gap_level = 10 * np.log10(np.mean(np.concatenate(quiet) ** 2) / (peak ** 2 / 2) + 1e-30) if quiet else 0
    w.check(gap_level < -60, "with every condition off nothing sounds between the marks: %.1f dB below the tone"
            % -gap_level)


def body(w):
    w.seed_options(SPEED)
    w.seed_settings("[BandConditions]\nNoise\\On=true\nNoise\\SnrDb=%g\nNoise\\BandwidthHz=%g\n"
                    % (SNR_DB, BANDWIDTH_HZ))
    w.start_program(TEXT)
    # The run at start-up ends first.
    journey.wait_for(lambda: idle(w), 30, 0.2)
    start, end = run_text(w)
    noisy_run(w, start, end)

    # Everything off, in the window.
    w.activate(journey.MAIN)
    w.key("alt+r", "b")
    w.activate("^Band Conditions$")
    w.key("alt+n", "alt+k")  # Noise off, OK
    w.gone("^Band Conditions$", 5)
    attributes = code_attributes(w)
    journey.log("Code Attributes: %r" % attributes)
    start, end = run_text(w)
    plain_run(w, start, end, attributes)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--measure":
        # The measurement alone, on a WAV file (48 kHz, 16-bit mono) of a noisy run with the tone at FREQ Hz.
        import wave
        import numpy as np
        with wave.open(sys.argv[2]) as f:
            x = np.frombuffer(f.readframes(f.getnframes()), "<i2").astype(float) / 32768.0
        found, snr, bandwidth = journey.noise_figures(x, float(sys.argv[3]))
        print("%d marks, SNR %.2f dB, noise bandwidth %.0f Hz" % (len(found), snr, bandwidth))
        sys.exit(0)
    journey.run(sys.argv, "BandConditions", body)
