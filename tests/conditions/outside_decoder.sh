#!/bin/sh
# A text rendered through noise at +20 dB SNR in a 500 Hz filter (13 wpm, 600 Hz, fixed seeds) must be copied
# exactly by an outside CW decoder, multimon-ng's MORSE_CW, told the dit and gap length (92 ms at 13 wpm) so
# that it does not have to guess them from the first characters. The clean render is decoded first: it shows
# that the decoder and its settings work, so that a failure with noise is the noise's.
# Usage: outside_decoder.sh TAVOW WORK_DIR. Exit status 77 (skipped) without multimon-ng and sox.
set -eu
tavow=$1
work=$2
for tool in multimon-ng sox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "needs $tool (Debian packages multimon-ng and sox); skipped."
        exit 77
    fi
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf 'CQ CQ DE K1ABC K\nPARIS 73\n' >text.txt
expected="CQ CQ DE K1ABC K PARIS 73"
decode() {
    multimon-ng -q -c -a MORSE_CW -d 92 -g 92 -t wav "$1" 2>/dev/null | tr -s ' \n' '  ' | sed 's/ *$//'
}
failed=0
for seed in clean 1 2 3; do
    if [ "$seed" = clean ]; then band=""; else band="--snr 20 --bandwidth 500 --seed $seed"; fi
    # The options file of the current folder would change the timing: there is none here.
    # shellcheck disable=SC2086
    "$tavow" --render "$seed.wav" text.txt /S:13 /T:600 --rate 22050 $band >/dev/null
    got=$(decode "$seed.wav")
    if [ "$got" = "$expected" ]; then
        echo "$seed: copied exactly"
    else
        echo "$seed: decoded \"$got\", expected \"$expected\""
        failed=1
    fi
done
exit $failed
