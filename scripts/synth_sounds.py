#!/usr/bin/env python3
"""Synthesises the game's sound clips into content/Sounds (22050 Hz, mono, 16-bit PCM WAV).

The generated files are committed, so the build never needs python; run this again only after
changing a sound here. Every random draw is seeded, so the output is the same on every run.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Sounds")
rng = random.Random(20261223)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buf, start, samples, gain=1.0):
    i0 = int(start * RATE)
    if i0 + len(samples) > len(buf):
        buf.extend([0.0] * (i0 + len(samples) - len(buf)))
    for i, s in enumerate(samples):
        buf[i0 + i] += s * gain


def env_adsr(n, attack, decay_rate):
    a = max(1, int(attack * RATE))
    return [(i / a if i < a else math.exp(-(i - a) / RATE * decay_rate)) for i in range(n)]


def tone(freq, seconds, harmonics=(1.0,), decay=6.0, attack=0.005, vibrato=0.0, glide_to=None):
    n = int(seconds * RATE)
    env = env_adsr(n, attack, decay)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if glide_to is None else freq * (glide_to / freq) ** (i / n)
        if vibrato:
            f *= 1 + vibrato * math.sin(2 * math.pi * 5.5 * t)
        phase += 2 * math.pi * f / RATE
        s = sum(h * math.sin(phase * (k + 1)) for k, h in enumerate(harmonics))
        out.append(s * env[i])
    return out


def noise(seconds, decay=8.0, attack=0.002):
    n = int(seconds * RATE)
    env = env_adsr(n, attack, decay)
    return [rng.uniform(-1, 1) * env[i] for i in range(n)]


def lowpass(samples, cutoff):
    """One-pole low-pass; cutoff may be a number or a function of the sample index."""
    out, y = [], 0.0
    for i, x in enumerate(samples):
        c = cutoff(i) if callable(cutoff) else cutoff
        a = 1 - math.exp(-2 * math.pi * c / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [x - l for x, l in zip(samples, low)]


def bandpass(samples, cutoff):
    return highpass(lowpass(samples, cutoff), (lambda i: cutoff(i) * 0.5) if callable(cutoff) else cutoff * 0.5)


def note(name):
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    semis = names[name[0]] + (1 if "#" in name else 0) - (1 if "b" in name[1:] else 0)
    octave = int(name[-1])
    return 440.0 * 2 ** ((semis - 9 + (octave - 4) * 12) / 12)


BELL = (1.0, 0.5, 0.25, 0.12)
SQUAREISH = (1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14)
SAW = tuple(1.0 / k for k in range(1, 9))


def normalise(samples, peak=0.85):
    m = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / m for s in samples]


def fade_edges(samples, seconds=0.004):
    n = min(len(samples) // 2, int(seconds * RATE))
    for i in range(n):
        samples[i] *= i / n
        samples[-1 - i] *= i / n
    return samples


def make_loop(samples, overlap):
    """Cross-fades the tail over the head so the clip loops without a click."""
    n = int(overlap * RATE)
    body, tail = samples[:-n], samples[-n:]
    for i in range(n):
        w = i / n
        body[i] = body[i] * w + tail[i] * (1 - w)
    return body


def write(name, samples, peak=0.85, loop=False):
    samples = normalise(samples, peak)
    if not loop:
        samples = fade_edges(samples)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))
    print(f"{path}: {len(samples) / RATE:.2f} s")


# ---- jingles and interface ----

def sonic_brand():
    buf = silence(1.6)
    for k, n in enumerate(["C5", "E5", "G5", "C6"]):
        mix_into(buf, k * 0.12, tone(note(n), 0.9, BELL, decay=4), 0.6)
    for n in ["C5", "E5", "G5", "C6"]:
        mix_into(buf, 0.5, tone(note(n), 1.1, BELL, decay=3), 0.35)
    return buf


def select_click():
    click = tone(1600, 0.05, (1.0, 0.3), decay=90, attack=0.001)
    mix_into(click, 0, lowpass(noise(0.02, decay=200), 4000), 0.3)
    return click


def back_blip():
    buf = silence(0.2)
    mix_into(buf, 0, tone(note("A5"), 0.08, (1.0, 0.3), decay=40), 0.8)
    mix_into(buf, 0.07, tone(note("E5"), 0.12, (1.0, 0.3), decay=30), 0.8)
    return buf


def retry():
    buf = silence(0.45)
    mix_into(buf, 0, bandpass(noise(0.25, decay=10, attack=0.08), lambda i: 400 + i * 0.6), 0.7)
    mix_into(buf, 0.2, tone(note("C6"), 0.2, (1.0, 0.4), decay=25), 0.6)
    return buf


def win_jingle():
    buf = silence(1.8)
    for k, n in enumerate(["C5", "E5", "G5", "C6", "E6"]):
        mix_into(buf, k * 0.09, tone(note(n), 0.35, SQUAREISH, decay=10), 0.35)
    for n in ["C5", "E5", "G5", "C6"]:
        mix_into(buf, 0.5, tone(note(n), 1.2, BELL, decay=2.5, vibrato=0.004), 0.3)
    return buf


def lose_jingle():
    buf = silence(1.9)
    for k, (a, b) in enumerate([("G4", "F#4"), ("F#4", "F4"), ("F4", "E4")]):
        mix_into(buf, k * 0.35, tone(note(a), 0.34, SAW, decay=3, attack=0.03, glide_to=note(b)), 0.4)
    mix_into(buf, 1.05, tone(note("E4"), 0.8, SAW, decay=2.5, attack=0.03, vibrato=0.02, glide_to=note("D#4")), 0.45)
    return lowpass(buf, 2500)


# ---- game effects ----

def item(first, second):
    buf = silence(0.35)
    mix_into(buf, 0, tone(note(first), 0.08, (1.0, 0.2, 0.1), decay=20), 0.7)
    mix_into(buf, 0.07, tone(note(second), 0.28, (1.0, 0.2, 0.1), decay=12), 0.7)
    return buf


def item_sparkle():
    buf = silence(0.45)
    for k, n in enumerate(["E6", "G#6", "B6"]):
        mix_into(buf, k * 0.06, tone(note(n), 0.3, BELL, decay=14), 0.5)
    return buf


def impact(f0, f1, length, noise_gain):
    thud = tone(f0, length, (1.0, 0.3), decay=14, attack=0.001, glide_to=f1)
    mix_into(thud, 0, lowpass(noise(length * 0.5, decay=30), 1200), noise_gain)
    return thud


def crash():
    buf = silence(1.3)
    mix_into(buf, 0, lowpass(noise(1.2, decay=4), lambda i: 6000 * math.exp(-i / RATE * 2.5) + 300), 1.0)
    mix_into(buf, 0, impact(110, 40, 0.5, 0.5), 0.9)
    for k, f in enumerate([523, 787, 1244, 1873, 2591]):
        mix_into(buf, 0.02 * k, tone(f, 0.9, (1.0,), decay=6 + k), 0.15)
    for k in range(6):  # glass and debris
        mix_into(buf, 0.15 + rng.uniform(0, 0.7), highpass(noise(0.06, decay=60), 3000), 0.25)
    return buf


def turn_block():
    buf = silence(0.4)
    for k in range(3):
        mix_into(buf, k * 0.05, highpass(noise(0.015, decay=300), 2000), 0.6)
        mix_into(buf, k * 0.05, tone(900 + 150 * k, 0.02, (1.0,), decay=200), 0.4)
    mix_into(buf, 0.16, impact(180, 90, 0.2, 0.3), 0.8)
    return buf


def swipe(f_from, f_to, length):
    n = int(length * RATE)
    src = noise(length, decay=2, attack=length * 0.4)
    sweep = lambda i: f_from * (f_to / f_from) ** (i / n)
    env = [math.sin(math.pi * i / n) for i in range(n)]
    return [s * e for s, e in zip(bandpass(src, sweep), env)]


def car_pass(base, length, direction):
    """An engine drone passing by: loud and high on approach, falling pitch as it leaves."""
    n = int(length * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n - 0.5
        doppler = 1 + 0.18 * -math.tanh(t * 8)
        f = base * doppler
        phase += 2 * math.pi * f / RATE
        s = sum(h * math.sin(phase * (k + 1)) for k, h in enumerate(SAW[:6]))
        amp = 1 / (1 + (t * 7) ** 2)
        out.append(s * amp)
    out = lowpass(out, 1800)
    rumble = lowpass(noise(length, decay=0.0, attack=0.0), 500)
    for i in range(n):
        t = i / n - 0.5
        out[i] += rumble[i] * 1.5 / (1 + (t * 7) ** 2)
    if direction < 0:
        # the same car from the other side: a slightly brighter tone
        out = [a + b * 0.3 for a, b in zip(out, highpass(out, 900))]
    return out


def city_ambience():
    length = 6.5
    n = int(length * RATE)
    traffic = lowpass(lowpass([rng.uniform(-1, 1) for _ in range(n)], 250), 400)
    slow = [0.7 + 0.3 * math.sin(2 * math.pi * i / n * 3) for i in range(n)]
    buf = [t * s * 4 for t, s in zip(traffic, slow)]
    hiss = highpass(lowpass([rng.uniform(-1, 1) for _ in range(n)], 3000), 800)
    buf = [b + h * 0.08 for b, h in zip(buf, hiss)]
    # a distant horn and a few birds, quiet
    mix_into(buf, 1.7, lowpass(tone(370, 0.35, SQUAREISH, decay=1, attack=0.02), 1500), 0.08)
    mix_into(buf, 1.75, lowpass(tone(466, 0.3, SQUAREISH, decay=1, attack=0.02), 1500), 0.06)
    for start in (0.6, 3.2, 3.35, 4.9):
        mix_into(buf, start, tone(3200, 0.09, (1.0,), decay=25, glide_to=4200), 0.05)
    return make_loop(buf[:n], 0.5)


def engine_loop():
    # 30 whole cycles of 60 Hz in half a second, so the loop joins without a seam.
    n = RATE // 2
    out = []
    for i in range(n):
        p = 2 * math.pi * 60 * i / RATE
        s = math.sin(p) + 0.6 * math.sin(2 * p) + 0.4 * math.sin(3 * p + 0.5) + 0.25 * math.sin(4 * p)
        firing = 0.6 + 0.4 * math.sin(2 * math.pi * 30 * i / RATE) ** 2
        out.append(s * firing)
    return out


def engine_start():
    length = 0.9
    n = int(length * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        cranking = t < 0.45
        f = 18 if cranking else 18 + (60 - 18) * min(1, (t - 0.45) / 0.25)
        phase += 2 * math.pi * f / RATE
        s = math.sin(phase) + 0.6 * math.sin(2 * phase) + 0.4 * math.sin(3 * phase)
        if cranking:
            s *= 0.5 + 0.5 * (math.sin(2 * math.pi * 9 * t) > 0)
        out.append(s * min(1, t / 0.03))
    return lowpass(out, 1500)


def music_loop():
    """Four bars at 120 beats per minute (8 s): bass, chords, kick and hi-hat."""
    beat = 0.5
    bars = [("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]), ("G2", ["G3", "B3", "D4"])]
    length = 16 * beat
    buf = silence(length + 1.0)
    for b, (bass, chord) in enumerate(bars):
        t0 = b * 4 * beat
        for k in range(8):  # eighth-note bass
            f = note(bass) * (2 if k % 4 == 3 else 1)
            mix_into(buf, t0 + k * beat / 2, lowpass(tone(f, beat / 2, SQUAREISH, decay=6), 900), 0.35)
        for k in (0, 2):  # chords on beats 1 and 3
            for n in chord:
                mix_into(buf, t0 + k * beat, tone(note(n), beat * 1.8, BELL, decay=2.5, attack=0.01), 0.12)
        melody = [chord[2], chord[1], chord[2], chord[0]]
        for k, n in enumerate(melody):
            f = note(n) * 2
            mix_into(buf, t0 + k * beat + beat / 2, tone(f, beat * 0.45, (1.0, 0.2), decay=7), 0.1)
        for k in range(4):  # kick
            mix_into(buf, t0 + k * beat, tone(90, 0.2, (1.0,), decay=20, attack=0.001, glide_to=45), 0.5)
        for k in range(8):  # hi-hat
            mix_into(buf, t0 + k * beat / 2 + beat / 4, highpass(noise(0.04, decay=80), 5000), 0.12)
    # Tails that ring past the end are folded onto the start, so the loop is seamless.
    n = int(length * RATE)
    loop = buf[:n]
    for i, s in enumerate(buf[n:]):
        loop[i] += s
    return loop


def main():
    os.makedirs(OUT, exist_ok=True)
    write("SonicBrand", sonic_brand())
    write("Select", select_click(), peak=0.6)
    write("Music", music_loop(), peak=0.7, loop=True)
    write("Win", win_jingle())
    write("Lose", lose_jingle())
    write("Item", item("B5", "E6"), peak=0.6)
    write("Item2", item_sparkle(), peak=0.6)
    write("Back", back_blip(), peak=0.6)
    write("Retry", retry(), peak=0.6)
    write("Impact", impact(140, 50, 0.3, 0.4))
    write("Impact2", impact(100, 40, 0.35, 0.6))
    write("Impact3", impact(180, 70, 0.25, 0.3))
    write("Crash", crash())
    write("Turn", turn_block(), peak=0.7)
    write("Swipe", swipe(600, 2400, 0.25), peak=0.6)
    write("Swipe2", swipe(2400, 700, 0.22), peak=0.6)
    write("Swipe3", swipe(900, 3200, 0.3), peak=0.6)
    write("Swipe4", swipe(1500, 500, 0.28), peak=0.6)
    write("CarPass", car_pass(95, 1.6, 1), peak=0.7)
    write("CarPass2", car_pass(120, 1.3, -1), peak=0.7)
    write("AmbienceCity", city_ambience(), peak=0.5, loop=True)
    write("EngineLoop", engine_loop(), peak=0.6, loop=True)
    write("EngineStart", engine_start(), peak=0.6)
    return 0


if __name__ == "__main__":
    sys.exit(main())
