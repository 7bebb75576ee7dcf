#!/usr/bin/env python3
"""Synthesises the five shop songs and their beatmaps (content/Songs/<name>/music.ogg, beatmap.txt).

Each song is drums, bass, chords and a lead over a fixed tempo, mixed at 22050 Hz mono, written as a
WAV and encoded to Ogg Vorbis with oggenc (vorbis-tools; installed here when missing). The beatmap's
notes are the lead's note starts on the song's own beat grid, so every note lands on a sound the
player hears. Seeded: the same script makes the same songs.

  python3 scripts/make_songs.py [--out content/Songs] [--only NAME]
"""
import argparse
import array
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050

# name: tempo (BPM), bars, key (MIDI root), scale, chord progression (scale degrees), style
SONGS = {
    "cruise":  dict(bpm=100, bars=36, root=57, minor=False, prog=[0, 5, 3, 4], style="soft", seed=11),
    "neon":    dict(bpm=128, bars=48, root=52, minor=True,  prog=[0, 5, 2, 6], style="synth", seed=23),
    "highway": dict(bpm=140, bars=54, root=55, minor=False, prog=[0, 4, 5, 3], style="rock", seed=37),
    "sunset":  dict(bpm=90,  bars=32, root=60, minor=False, prog=[0, 3, 5, 4], style="soft", seed=41),
    "turbo":   dict(bpm=160, bars=64, root=50, minor=True,  prog=[0, 6, 5, 4], style="rock", seed=53),
}
MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
INTRO_BARS = 2   # drums only, no notes yet
OUTRO_BARS = 2   # chords ring out, no notes


def freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def add(buf, at, samples, gain=1.0):
    n = min(len(samples), len(buf) - at)
    if n <= 0:
        return
    seg = buf[at:at + n]
    buf[at:at + n] = array.array("f", [a + b * gain for a, b in zip(seg, samples[:n])])


def tone(f, seconds, wave_kind="sine", attack=0.005, decay=0.3, sustain=0.6, release=0.05, vib=0.0):
    n = int(seconds * RATE)
    out = array.array("f", bytes(4 * n))
    ph = 0.0
    a_n, r_n = max(1, int(attack * RATE)), max(1, int(release * RATE))
    for i in range(n):
        t = i / RATE
        ff = f * (1 + vib * math.sin(2 * math.pi * 5.5 * t))
        ph += ff / RATE
        p = ph - math.floor(ph)
        if wave_kind == "sine":
            s = math.sin(2 * math.pi * p)
        elif wave_kind == "square":
            s = 0.6 if p < 0.5 else -0.6
        elif wave_kind == "saw":
            s = (2 * p - 1) * 0.7
        else:  # triangle
            s = 4 * abs(p - 0.5) - 1
        if i < a_n:
            env = i / a_n
        else:
            env = sustain + (1 - sustain) * math.exp(-(t - attack) / decay)
        if i > n - r_n:
            env *= (n - i) / r_n
        out[i] = s * env
    return out


def kick():
    n = int(0.3 * RATE)
    out = array.array("f", bytes(4 * n))
    ph = 0.0
    for i in range(n):
        t = i / RATE
        ph += (45 + 110 * math.exp(-t * 30)) / RATE
        out[i] = math.sin(2 * math.pi * ph) * math.exp(-t * 9)
    return out


def noise_hit(seconds, decay, rnd, tone_f=0.0, tone_mix=0.0):
    n = int(seconds * RATE)
    out = array.array("f", bytes(4 * n))
    last = 0.0
    for i in range(n):
        t = i / RATE
        w = rnd.uniform(-1, 1)
        hp = w - last  # crude high-pass keeps it bright
        last = w
        s = hp * (1 - tone_mix) + math.sin(2 * math.pi * tone_f * t) * tone_mix
        out[i] = s * math.exp(-t * decay)
    return out


def make_song(name, tune):
    rnd = random.Random(tune["seed"])
    bpm, bars = tune["bpm"], tune["bars"]
    beat = 60.0 / bpm
    total_beats = bars * 4
    seconds = total_beats * beat + 2.0
    buf = array.array("f", bytes(4 * int(seconds * RATE)))
    scale = MINOR if tune["minor"] else MAJOR
    root = tune["root"]
    style = tune["style"]

    def at(b):
        return int(round(b * beat * RATE))

    k, sn, hh = kick(), noise_hit(0.22, 18, rnd, 190, 0.35), noise_hit(0.06, 70, rnd)
    # Drums: kick on 1 and 3 (four on the floor for synth), snare on 2 and 4, hats on eighths.
    for b in range(total_beats - OUTRO_BARS * 4):
        if style == "synth" or b % 2 == 0:
            add(buf, at(b), k, 0.9)
        if b % 2 == 1 and b >= 4:
            add(buf, at(b), sn, 0.45)
        add(buf, at(b), hh, 0.18)
        if style != "soft":
            add(buf, at(b + 0.5), hh, 0.12)
        if style == "rock" and b % 4 == 3:
            add(buf, at(b + 0.5), k, 0.6)

    def degree(d, octave=0):
        return root + scale[d % 7] + 12 * (d // 7 + octave)

    prog = tune["prog"]
    bass_wave = {"soft": "triangle", "synth": "saw", "rock": "square"}[style]
    chord_wave = {"soft": "sine", "synth": "saw", "rock": "triangle"}[style]
    lead_wave = {"soft": "triangle", "synth": "square", "rock": "saw"}[style]
    for bar in range(bars):
        d = prog[bar % len(prog)]
        # Chords: the triad held for the bar.
        for step in (0, 2, 4):
            add(buf, at(bar * 4), tone(freq(degree(d + step)), beat * 4, chord_wave, 0.02, 1.5, 0.5, 0.2), 0.07)
        if bar >= bars - OUTRO_BARS:
            continue
        # Bass: the root on each beat (eighths in rock), an octave jump on the last one.
        steps = [i * 0.5 for i in range(8)] if style == "rock" else [0, 1, 2, 3]
        for s in steps:
            m = degree(d, -2) + (12 if s == 3 else 0)
            add(buf, at(bar * 4 + s), tone(freq(m), beat * (0.45 if style == "rock" else 0.9), bass_wave, 0.005, 0.2, 0.5, 0.03), 0.22)

    # Lead: a melody on the chord tones from the intro's end to the outro; its note starts are
    # the beatmap's notes. Notes are a beat or two apart (half a beat in the slower songs).
    notes = []
    short = 0.5 if bpm <= 100 else 1.0
    b = INTRO_BARS * 4.0
    end = (bars - OUTRO_BARS) * 4.0
    pitch = 7
    while b < end:
        bar = int(b // 4)
        d = prog[bar % len(prog)]
        length = rnd.choice([short, 1.0, 1.0, 2.0]) if b % 1 == 0 else 0.5
        if b + length > end:
            length = end - b
        pitch = max(3, min(12, pitch + rnd.choice([-2, -1, 1, 2, 0])))
        chord_tone = d + min((0, 2, 4, 7), key=lambda c: abs((d + c) - pitch))
        m = degree(chord_tone, 1 if style != "rock" else 0)
        add(buf, at(b), tone(freq(m), beat * min(length, 1.5) * 0.95, lead_wave, 0.01, 0.4, 0.55, 0.06, 0.004), 0.16)
        notes.append(int(round(b * beat * 1000)))
        b += length

    peak = max(max(buf), -min(buf)) or 1.0
    scale_to = 0.89 / peak
    pcm = array.array("h", [int(max(-1.0, min(1.0, x * scale_to)) * 32767) for x in buf])
    return pcm, notes, beat * 1000, seconds


def write_wav(path, pcm):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes() if sys.byteorder == "little" else struct.pack("<%dh" % len(pcm), *pcm))


def write_beatmap(path, name, tune, notes, beat_ms):
    lines = [
        "// %s: %d BPM, %d bars; notes are the lead's note starts (made by scripts/make_songs.py)" % (name, tune["bpm"], tune["bars"]),
        "[General]",
        "LeadInTime = 0",
        "",
        "[Beats]",
        "// time, beatLength, timeSignature, interpolation",
        "0,%s,4,0" % repr(round(beat_ms, 6)),
        "",
        "[Hits]",
        "// first, time",
    ]
    lines += ["0,%d" % t for t in notes]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def ensure_oggenc():
    if shutil.which("oggenc"):
        return
    print("oggenc is missing; installing vorbis-tools")
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.check_call(sudo + ["apt-get", "install", "-y", "-qq", "vorbis-tools"])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "content", "Songs"))
    ap.add_argument("--only")
    args = ap.parse_args()
    ensure_oggenc()
    with tempfile.TemporaryDirectory() as tmp:
        for name, tune in SONGS.items():
            if args.only and name != args.only:
                continue
            pcm, notes, beat_ms, seconds = make_song(name, tune)
            folder = os.path.join(args.out, name)
            os.makedirs(folder, exist_ok=True)
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, pcm)
            subprocess.check_call(["oggenc", "-Q", "-q", "1", "-o", os.path.join(folder, "music.ogg"), wav])
            write_beatmap(os.path.join(folder, "beatmap.txt"), name, tune, notes, beat_ms)
            print("%s: %.1f s, %d BPM, %d notes" % (name, seconds, tune["bpm"], len(notes)))


if __name__ == "__main__":
    main()
