#!/usr/bin/python3
"""How well "tavow --decode" reads Morse from noisy recordings of human keying, beside multimon-ng's MORSE_CW.

The recordings are made with the program's own renderer: for each signal-to-noise ratio the same set of texts,
keyed by human fists (a straight key, a bug, element jitter of 10 and 15 %) at 15 to 30 wpm, at pitches from
450 to 850 Hz that drift by up to +/-25 Hz over a file, one file in four fading (0.2 Hz, 10 dB deep), with
white noise. The renderer's --snr is the keyed tone's power over the noise in its --bandwidth (here 1000 Hz);
the noise is white in that band, so the same tone against the noise of 2500 Hz is 10*log10(1000/2500) = -3.98 dB
lower: the table gives the SNR in 2500 Hz, the figure other decoders are measured by. Drift is made by warping
the rendered file's time (a sound played slightly faster and slower, as a drifting oscillator sounds).

Character error rate: edit distance (insertions, deletions, substitutions) between the text sent and the text
decoded, both upper case with single spaces between words, over the length of the text sent (a file counts at most its own length, for a decoder that reads noise
as text could otherwise pass 100 %).
Real-time factor: the seconds of sound decoded per second of one core's time (user + system) by tavow.

Usage: decode_quality.py TAVOW [WORK_DIR] [--files N] [--snr DB,DB,...]
Needs Debian's python3 with numpy (/usr/bin/python3) and sox; multimon-ng for the comparison (left out without).
"""
import os
import random
import resource
import shutil
import subprocess
import sys
import wave

import numpy as np

BANDWIDTH = 1000.0
TO_2500 = 10.0 * np.log10(BANDWIDTH / 2500.0)
RATE = 22050
WORDS = ("CQ DE TEST QRZ RST 599 579 NAME OP QTH RIG ANT WX TEMP HR FB OM TNX FER CALL ES GL 73 88 UR SIG "
         "PSE AGN QSL QSO WID ABT KW DIPOLE YAGI BEAM SUNNY CLOUDY RAIN SNOW COLD WARM BERLIN PARIS TOKYO "
         "K1ABC W2XYZ DL3MBE G4ZZZ JA1YAA VK2DX ON4UN PA0ABC OK1RR SM5AQD 5NN TU BK AR SK KN").split()
FISTS = ["straight-key", "bug", "10", "15"]


def words_text(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def normal(text):
    return " ".join(text.upper().split())


def distance(a, b):
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def drift(path, seed, depth_hz, pitch):
    """Warps the file's time so that its pitch wanders by up to depth_hz around `pitch`."""
    with wave.open(path, "rb") as f:
        frames = np.frombuffer(f.readframes(f.getnframes()), dtype=np.int16).astype(np.float64)
    rng = np.random.default_rng(seed)
    n = len(frames)
    t = np.arange(n) / RATE
    period = rng.uniform(20.0, 60.0)
    speed = 1.0 + depth_hz / pitch * np.sin(2 * np.pi * t / period + rng.uniform(0, 2 * np.pi))
    speed += 1.0 - speed.mean()  # as long as it was: nothing of the end is lost
    where = np.cumsum(speed) - speed[0]
    where = where[where <= n - 1]
    out = np.interp(where, np.arange(n), frames)
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(np.clip(out, -32768, 32767).astype(np.int16).tobytes())


def write_options(folder, speed, tone):
    """tavow.def in its shorter layout (the main window's lines): code and character speed `speed` in the
    program's own measure (a dit of 1025/speed ms), the standard durations for it, the tone in Hz."""
    unit = int(round(1025 / speed))
    lines = ["TRUE", "FALSE", "FALSE", "TRUE", "FALSE", "FALSE", "C", "FALSE", str(speed), str(speed), "FALSE",
             " 1.00000000000000E+0000", str(tone), str(unit), str(3 * unit), str(unit), str(3 * unit),
             str(7 * unit), "-6", "Courier New", "0", "10", "Regular", "BothScrollbars", "FALSE", "FALSE"]
    with open(os.path.join(folder, "tavow.def"), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def main():
    args = [a for a in sys.argv[1:]]
    files = 8
    snrs = [10.0, 0.0, -6.0, -9.0, -12.0]
    if "--files" in args:
        i = args.index("--files")
        files = int(args[i + 1])
        del args[i:i + 2]
    if "--snr" in args:
        i = args.index("--snr")
        snrs = [float(x) for x in args[i + 1].split(",")]
        del args[i:i + 2]
    tavow = os.path.abspath(args[0])
    work = os.path.abspath(args[1] if len(args) > 1 else "decode-quality")
    os.makedirs(work, exist_ok=True)
    outside = shutil.which("multimon-ng") is not None
    rng = random.Random(2026)
    cases = []
    for i in range(files):
        wpm = 15 + round(15 * i / max(1, files - 1))
        cases.append({"text": words_text(rng, 14), "wpm": wpm, "pitch": 450 + (i * 53) % 400,
                      "fist": FISTS[i % len(FISTS)], "fade": i % 4 == 3, "seed": 100 + i})
    print(f"{files} files a row, 15-30 wpm, human fists, pitch drift, one file in four fading; SNR in 2500 Hz")
    print(f"{'SNR dB':>7} {'chars':>6} {'tavow CER':>10} {'multimon-ng CER':>16}")
    decoded_seconds = 0.0
    decode_cpu = 0.0
    for snr in snrs:
        sent = 0
        errors = 0
        outside_errors = 0
        for i, case in enumerate(cases):
            text_path = os.path.join(work, f"text{i}.txt")
            with open(text_path, "w") as f:
                f.write(case["text"] + "\n")
            sound = os.path.join(work, f"snr{snr:+.0f}_{i}.wav")
            band = ["--snr", f"{snr - TO_2500:.2f}", "--bandwidth", f"{BANDWIDTH:.0f}", "--fist", case["fist"],
                    "--seed", str(case["seed"])]
            if case["fade"]:
                band += ["--qsb", "0.2,10"]
            speed = round(case["wpm"] * 1025 / 1200)  # the program's measure of the PARIS speed asked
            write_options(work, speed, case["pitch"])
            rendered = sound + ".rendered.wav"
            subprocess.run([tavow, "--render", rendered, text_path, "--rate", str(RATE)] + band, check=True,
                           stdout=subprocess.DEVNULL, cwd=work)
            # The renderer writes WAVE_FORMAT_EXTENSIBLE, which Python's wave module refuses: plain PCM by sox.
            subprocess.run(["sox", rendered, "-e", "signed-integer", "-b", "16", sound], check=True)
            os.remove(rendered)
            drift(sound, case["seed"], 25.0, case["pitch"])
            before = cpu_of_children()
            got = subprocess.run([tavow, "--decode", sound], capture_output=True, text=True, cwd=work).stdout
            decode_cpu += cpu_of_children() - before
            with wave.open(sound, "rb") as f:
                decoded_seconds += f.getnframes() / f.getframerate()
            expected = normal(case["text"])
            sent += len(expected)
            errors += min(len(expected), distance(expected, normal(got)))
            if outside:
                heard = subprocess.run(["multimon-ng", "-q", "-c", "-a", "MORSE_CW", "-t", "wav", sound],
                                       capture_output=True, text=True).stdout
                outside_errors += min(len(expected), distance(expected, normal(heard)))
        theirs = f"{100.0 * outside_errors / sent:15.1f}%" if outside else f"{'-':>16}"
        print(f"{snr:+7.0f} {sent:6d} {100.0 * errors / sent:9.1f}% {theirs}", flush=True)
    if decode_cpu > 0:
        print(f"tavow --decode: {decoded_seconds:.0f} s of sound in {decode_cpu:.2f} s of CPU, "
              f"{decoded_seconds / decode_cpu:.0f} x real time (start-up included)")


if __name__ == "__main__":
    main()
