#!/usr/bin/env python3
"""Synthesises the default drum kit: analogue-style drums, written as 44.1 kHz 16-bit
mono WAV files into data/Samples/Analog Kit/. Deterministic: the same bytes every run.

    tools/make_kit.py [output folder]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 44100
TWO_PI = 2 * math.pi


class Biquad:
    """A second-order filter (the usual cookbook forms)."""

    def __init__(self, kind, freq, q):
        w = TWO_PI * freq / RATE
        alpha = math.sin(w) / (2 * q)
        cos = math.cos(w)
        if kind == "low":
            b = [(1 - cos) / 2, 1 - cos, (1 - cos) / 2]
        elif kind == "high":
            b = [(1 + cos) / 2, -(1 + cos), (1 + cos) / 2]
        else:  # band, 0 dB peak
            b = [alpha, 0.0, -alpha]
        a = [1 + alpha, -2 * cos, 1 - alpha]
        self.b = [x / a[0] for x in b]
        self.a = [x / a[0] for x in a]
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = (self.b[0] * x + self.b[1] * self.x1 + self.b[2] * self.x2
             - self.a[1] * self.y1 - self.a[2] * self.y2)
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def seconds(s):
    return int(s * RATE)


def decay(t, time):
    """Exponential fall to -60 dB after `time` seconds."""
    return math.exp(-6.9 * t / time)


def noise_source(seed):
    rng = random.Random(seed)
    return lambda: rng.uniform(-1.0, 1.0)


def squares(freqs):
    """A bank of square oscillators, as used for metallic sounds."""
    phases = [0.0] * len(freqs)

    def next_value():
        total = 0.0
        for i, f in enumerate(freqs):
            phases[i] = (phases[i] + f / RATE) % 1.0
            total += 1.0 if phases[i] < 0.5 else -1.0
        return total / len(freqs)
    return next_value


def kick():
    out, phase = [], 0.0
    for n in range(seconds(0.65)):
        t = n / RATE
        freq = 48 + 110 * math.exp(-t / 0.035)
        phase += TWO_PI * freq / RATE
        body = math.sin(phase) * decay(t, 0.55)
        click = math.exp(-t / 0.002) * 0.35
        out.append(math.tanh(1.6 * (body + click)) / math.tanh(1.6))
    return out


def snare():
    noise, band, high = noise_source(2), Biquad("band", 4200, 0.7), Biquad("high", 1800, 0.7)
    out, p1, p2 = [], 0.0, 0.0
    for n in range(seconds(0.35)):
        t = n / RATE
        p1 += TWO_PI * 185 / RATE
        p2 += TWO_PI * 332 / RATE
        tone = (0.6 * math.sin(p1) + 0.4 * math.sin(p2)) * decay(t, 0.11)
        hiss = high(band(noise())) * 2.2 * decay(t, 0.24)
        out.append(0.55 * tone + 0.75 * hiss)
    return out


METAL = [205.3, 304.4, 369.6, 522.7, 540.0, 800.0]


def hat(length, ring, seed):
    metal, noise = squares([f * 1.02 for f in METAL]), noise_source(seed)
    band, high = Biquad("band", 10000, 1.2), Biquad("high", 7000, 0.7)
    out = []
    for n in range(seconds(length)):
        t = n / RATE
        x = high(band(0.8 * metal() + 0.25 * noise()))
        out.append(3.0 * x * decay(t, ring) * (1 - math.exp(-t / 0.0005)))
    return out


def clap():
    noise, band = noise_source(5), Biquad("band", 1150, 1.3)
    out = []
    for n in range(seconds(0.4)):
        t = n / RATE
        # Three quick slaps, then the room.
        bursts = sum(math.exp(-(t - start) / 0.004) for start in (0.0, 0.011, 0.022) if t >= start)
        tail = 0.6 * decay(t, 0.28) if t >= 0.022 else 0.0
        out.append(band(noise()) * 2.6 * (0.8 * bursts + tail))
    return out


def tom(base, length, seed):
    noise, low = noise_source(seed), Biquad("low", 900, 0.7)
    out, phase = [], 0.0
    for n in range(seconds(length)):
        t = n / RATE
        freq = base * (1 + 0.35 * math.exp(-t / 0.05))
        phase += TWO_PI * freq / RATE
        out.append(0.9 * math.sin(phase) * decay(t, length * 0.8) + 0.08 * low(noise()) * decay(t, 0.05))
    return out


def rim():
    noise, high = noise_source(7), Biquad("high", 2000, 0.7)
    out, p1, p2 = [], 0.0, 0.0
    for n in range(seconds(0.09)):
        t = n / RATE
        p1 += TWO_PI * 1720 / RATE
        p2 += TWO_PI * 510 / RATE
        body = (0.6 * math.sin(p1) + 0.5 * math.sin(p2)) * decay(t, 0.03)
        out.append(body + 0.3 * high(noise()) * decay(t, 0.012))
    return out


def cymbal():
    metal, noise = squares(METAL), noise_source(9)
    band, high = Biquad("band", 8000, 0.6), Biquad("high", 5200, 0.7)
    out = []
    for n in range(seconds(1.6)):
        t = n / RATE
        x = high(band(0.7 * metal() + 0.45 * noise()))
        out.append(2.6 * x * (0.75 * decay(t, 1.5) + 0.25 * decay(t, 0.15)))
    return out


def cowbell():
    metal, band = squares([545, 815]), Biquad("band", 900, 2.5)
    out = []
    for n in range(seconds(0.4)):
        t = n / RATE
        out.append(2.0 * band(metal()) * (0.7 * decay(t, 0.3) + 0.3 * decay(t, 0.05)))
    return out


KIT = {
    "Kick": (kick, 0.95),
    "Snare": (snare, 0.8),
    "ClosedHat": (lambda: hat(0.12, 0.06, 3), 0.55),
    "OpenHat": (lambda: hat(0.6, 0.45, 4), 0.5),
    "Clap": (clap, 0.75),
    "LowTom": (lambda: tom(95, 0.5, 6), 0.85),
    "HighTom": (lambda: tom(150, 0.4, 8), 0.8),
    "Rim": (rim, 0.6),
    "Cymbal": (cymbal, 0.45),
    "Cowbell": (cowbell, 0.55),
}


def write(path, samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    scale = peak * 32767 / top
    # Short fade at the very end so nothing clicks when a sound is cut.
    fade = min(256, len(samples))
    frames = bytearray()
    for i, s in enumerate(samples):
        gain = (len(samples) - i) / fade if i >= len(samples) - fade else 1.0
        frames += struct.pack("<h", max(-32768, min(32767, int(round(s * scale * gain)))))
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(bytes(frames))


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "data", "Samples", "Analog Kit")
    os.makedirs(folder, exist_ok=True)
    for name, (make, peak) in KIT.items():
        write(os.path.join(folder, name + ".wav"), make(), peak)
        print("wrote", name)


if __name__ == "__main__":
    main()
