#!/usr/bin/env python3
"""Writes assets/snd_rest_over.wav: the chime that says a rest is over, two bell notes rising."""

import math
import struct
import wave
from pathlib import Path

SAMPLE_RATE = 44100
DURATION_S = 0.90
PEAK = 0.32  # a little above the click, so it carries across a room without startling

# A rising fourth (E5 then A5) reads as "go on" rather than an alarm. Each note is a soft bell:
# its fundamental, a quieter octave and a faint inharmonic partial that gives it a metallic ring.
NOTES = ((0.00, 659.25), (0.16, 880.00))
PARTIALS = ((1.0, 1.0), (2.0, 0.28), (2.76, 0.08))
ATTACK_S = 0.004  # a ramp, not a step, so a note does not pop
DECAY_S = 0.22    # time constant of each note's exponential fade
TAIL_S = 0.05     # the last 50 ms fade linearly to silence so the sound ends exactly at zero


def note(t: float, freq: float) -> float:
    if t < 0.0:
        return 0.0
    tone = sum(weight * math.sin(2.0 * math.pi * freq * ratio * t) for ratio, weight in PARTIALS)
    tone /= sum(weight for _, weight in PARTIALS)
    return tone * min(1.0, t / ATTACK_S) * math.exp(-t / DECAY_S)


def sample(t: float) -> float:
    mixed = sum(note(t - start, freq) for start, freq in NOTES)
    tail = min(1.0, (DURATION_S - t) / TAIL_S)
    return mixed * max(0.0, tail)


def main() -> None:
    out = Path(__file__).resolve().parent.parent / "assets" / "snd_rest_over.wav"
    count = int(SAMPLE_RATE * DURATION_S)
    raw = [sample(i / SAMPLE_RATE) for i in range(count)]
    loudest = max(abs(s) for s in raw)
    samples = [PEAK * s / loudest for s in raw]
    frames = b"".join(struct.pack("<h", round(32767 * s)) for s in samples)
    with wave.open(str(out), "wb") as wav:
        wav.setnchannels(1)
        wav.setsampwidth(2)
        wav.setframerate(SAMPLE_RATE)
        wav.writeframes(frames)
    print(f"wrote {out} ({count} samples, peak {max(abs(s) for s in samples):.2f})")


if __name__ == "__main__":
    main()
