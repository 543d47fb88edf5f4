#!/usr/bin/env python3
"""Writes assets/snd_click.wav: the soft 30 ms click the app plays when a button is pressed."""

import math
import struct
import wave
from pathlib import Path

SAMPLE_RATE = 44100
DURATION_S = 0.030
PEAK = 0.30  # well below full scale so the click stays soft next to other sounds

# A short tone pair reads as a gentle "tock" rather than a sharp tick; the
# low partial gives body, the higher one a little definition.
PARTIALS = ((1400.0, 1.0), (2900.0, 0.35))
ATTACK_S = 0.0015  # a ramp, not a step, so the first sample does not pop
DECAY_S = 0.006    # time constant of the exponential fade


def sample(t: float) -> float:
    tone = sum(weight * math.sin(2.0 * math.pi * freq * t) for freq, weight in PARTIALS)
    tone /= sum(weight for _, weight in PARTIALS)
    attack = min(1.0, t / ATTACK_S)
    decay = math.exp(-t / DECAY_S)
    # The last 3 ms fade linearly to silence so the sound ends exactly at zero.
    tail = min(1.0, (DURATION_S - t) / 0.003)
    return PEAK * tone * attack * decay * max(0.0, tail)


def main() -> None:
    out = Path(__file__).resolve().parent.parent / "assets" / "snd_click.wav"
    count = int(SAMPLE_RATE * DURATION_S)
    frames = b"".join(
        struct.pack("<h", round(32767 * sample(i / SAMPLE_RATE))) for i in range(count)
    )
    with wave.open(str(out), "wb") as wav:
        wav.setnchannels(1)
        wav.setsampwidth(2)
        wav.setframerate(SAMPLE_RATE)
        wav.writeframes(frames)
    print(f"wrote {out} ({count} samples)")


if __name__ == "__main__":
    main()
