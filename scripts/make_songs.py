#!/usr/bin/env python3
"""Synthesises the five shop songs and their beatmaps (content/Songs/<name>/music.ogg, beatmap.txt).

Each song has sections (intro, verses, choruses, a break, an outro) that change the melody, the
density of notes and the loudness. Its parts are drums from a kit of its own, bass, chords, a lead
and, in the choruses, an arpeggio, mixed at 22050 Hz mono for a small speaker: the kick and the
bass are high-passed so that less than a third of the energy lies below 120 Hz. The beatmap's notes
are the lead's note starts on the song's beat grid, so every note lands on a sound the player hears.
The lead plays in every section but the outro: after a two-beat count-in the intro's motif starts,
and the break answers its long notes every other bar, so the player has a note to play within 3 s
of the level's start and never waits 3 s for the next one. An independent check then reads the
written beatmap back and finds every note within 50 ms of an onset detected in the rendered lead,
the first note in time and no long wait. Seeded: the same script makes the same songs.

Written as a WAV and encoded to Ogg Vorbis with oggenc (vorbis-tools; installed here when missing).

  python3 scripts/make_songs.py [--out content/Songs] [--only NAME] [--jobs N]
"""
import argparse
import array
import functools
import math
import multiprocessing
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
LOW_CUT = 120.0        # Hz: a phone speaker plays little below this
MAX_LOW_SHARE = 0.35   # of the energy, at most, below LOW_CUT
ONSET_TOLERANCE = 0.050  # s: a note is on an onset of its part within this
START_DELAY = 1.0      # s: the level waits this long before the music (the beatmaps have no lead-in)
MAX_IDLE = 3.0         # s: the longest the player waits for a note, from the level's start on
COUNT_IN = 2           # beats of drums before the intro's motif

# What each kind of section plays: its loudness (dB), the drums, whether the bass plays, how
# loud the chords are, the lead's phrase kind and whether the arpeggio plays.
PROFILES = {
    "intro":  dict(gain=-7.0, drums="light", bass=False, pad=1.0, lead="intro", arp=False),
    "verse":  dict(gain=-3.0, drums="groove", bass=True, pad=0.7, lead="verse", arp=False),
    "chorus": dict(gain=0.0, drums="full", bass=True, pad=0.9, lead="chorus", arp=True),
    "break":  dict(gain=-9.0, drums="break", bass=False, pad=1.3, lead="break", arp=False),
    "outro":  dict(gain=-5.0, drums="light", bass=True, pad=1.0, lead=None, arp=False),
}

# Drum kits: kick (start Hz, end Hz, pitch fall /s, decay /s, click), snare (tone Hz, tone share,
# decay /s, bright 0..1), hat (decay /s, metallic), the extra percussion, the kick's places in a
# bar (beats) and the hats' step (beats).
KITS = {
    "cruise": dict(kick=(120, 62, 28, 11, 0.25), snare=(820, 0.55, 38, 0.9), hat=(60, False), extra="shaker",
                   kick_pat=[0, 2.5], hat_step=1.0),
    "neon": dict(kick=(150, 58, 40, 9, 0.35), snare=(0, 0.0, 22, 0.7), hat=(45, True), extra="openhat",
                 kick_pat=[0, 1, 2, 3], hat_step=0.5),
    "highway": dict(kick=(130, 66, 34, 10, 0.45), snare=(210, 0.35, 16, 0.8), hat=(80, False), extra="crash",
                    kick_pat=[0, 1.5, 2], hat_step=0.5),
    "sunset": dict(kick=(110, 60, 24, 12, 0.15), snare=(0, 0.0, 9, 0.35), hat=(25, True), extra="cowbell",
                   kick_pat=[0, 2.75], hat_step=1.0),
    "turbo": dict(kick=(170, 70, 50, 13, 0.5), snare=(250, 0.3, 20, 1.0), hat=(110, False), extra="tom",
                  kick_pat=[0, 0.75, 2, 2.5], hat_step=0.5),
}

# name: tempo (BPM), key (MIDI root), scale, chords (scale degrees) of the verse, chorus and break,
# the instruments' waves, and the form (section kind, bars).
SONGS = {
    "cruise": dict(bpm=100, root=57, minor=False, seed=11, waves=("triangle", "sine", "triangle"),
                   prog=dict(verse=[0, 5, 3, 4], chorus=[3, 4, 0, 0], brk=[5, 3]),
                   form=[("intro", 4), ("verse", 8), ("chorus", 8), ("verse", 4), ("break", 4), ("chorus", 8),
                         ("outro", 4)]),
    "neon": dict(bpm=128, root=52, minor=True, seed=23, waves=("saw", "saw", "square"),
                 prog=dict(verse=[0, 5, 2, 6], chorus=[5, 6, 0, 0], brk=[3, 4]),
                 form=[("intro", 4), ("verse", 8), ("chorus", 8), ("verse", 8), ("break", 4), ("chorus", 8),
                       ("outro", 4)]),
    "highway": dict(bpm=140, root=55, minor=False, seed=37, waves=("square", "triangle", "saw"),
                    prog=dict(verse=[0, 4, 5, 3], chorus=[3, 0, 4, 4], brk=[5, 4]),
                    form=[("intro", 4), ("verse", 8), ("chorus", 8), ("verse", 8), ("break", 8), ("chorus", 8),
                          ("chorus", 4), ("outro", 4)]),
    "sunset": dict(bpm=90, root=60, minor=False, seed=41, waves=("triangle", "sine", "sine"),
                   prog=dict(verse=[0, 3, 5, 4], chorus=[3, 4, 2, 5], brk=[5, 4]),
                   form=[("intro", 4), ("verse", 4), ("chorus", 8), ("verse", 4), ("break", 4), ("chorus", 8),
                         ("outro", 4)]),
    "turbo": dict(bpm=160, root=50, minor=True, seed=53, waves=("square", "triangle", "saw"),
                  prog=dict(verse=[0, 6, 5, 4], chorus=[5, 6, 0, 4], brk=[3, 4]),
                  form=[("intro", 8), ("verse", 8), ("chorus", 8), ("verse", 8), ("break", 8), ("chorus", 8),
                        ("chorus", 8), ("outro", 4)]),
}


def freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def add(buf, at, samples, gain=1.0):
    n = min(len(samples), len(buf) - at)
    if n <= 0 or at < 0:
        return
    seg = buf[at:at + n]
    buf[at:at + n] = array.array("f", [a + b * gain for a, b in zip(seg, samples[:n])])


@functools.lru_cache(maxsize=None)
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


def biquad(samples, cutoff, kind):
    """A second-order Butterworth low- or high-pass (the audio cookbook's form)."""
    w0 = 2 * math.pi * cutoff / RATE
    alpha = math.sin(w0) / (2 * math.sqrt(0.5))
    c = math.cos(w0)
    if kind == "low":
        b0, b1, b2 = (1 - c) / 2, 1 - c, (1 - c) / 2
    else:
        b0, b1, b2 = (1 + c) / 2, -(1 + c), (1 + c) / 2
    a0, a1, a2 = 1 + alpha, -2 * c, 1 - alpha
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    out = array.array("f", bytes(4 * len(samples)))
    x1 = x2 = y1 = y2 = 0.0
    for i, x in enumerate(samples):
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


# ---- the drum kit ----

@functools.lru_cache(maxsize=None)
def kick(f0, f1, fall, decay, click):
    n = int(0.35 * RATE)
    out = array.array("f", bytes(4 * n))
    ph = 0.0
    for i in range(n):
        t = i / RATE
        ph += (f1 + (f0 - f1) * math.exp(-t * fall)) / RATE
        body = math.sin(2 * math.pi * ph) * math.exp(-t * decay)
        # The beater's click carries the kick on a speaker that cannot play its body.
        tick = click * math.sin(2 * math.pi * 1800 * t) * math.exp(-t * 260)
        out[i] = body + tick
    return out


def noise(seconds, decay, seed, bright):
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out = array.array("f", bytes(4 * n))
    last = low = 0.0
    for i in range(n):
        t = i / RATE
        w = rnd.uniform(-1, 1)
        low += (w - low) * 0.35
        s = (w - last) * bright + low * (1 - bright)  # bright: differenced; dark: smoothed
        last = w
        out[i] = s * math.exp(-t * decay)
    return out


@functools.lru_cache(maxsize=None)
def snare(tone_f, tone_mix, decay, bright, seed):
    out = noise(0.3, decay, seed, bright)
    if tone_f:
        body = tone(tone_f, 0.3, "sine", 0.001, 0.06, 0.0, 0.02)
        for i in range(len(out)):
            out[i] = out[i] * (1 - tone_mix) + body[i] * tone_mix
    else:
        # No body: a clap, three quick bursts and a tail.
        for i in range(len(out)):
            t = i / RATE
            burst = 1.0 if (t % 0.011) < 0.004 and t < 0.033 else 0.55
            out[i] *= burst
    return out


@functools.lru_cache(maxsize=None)
def hat(decay, metallic, seed, seconds=0.08):
    if not metallic:
        return noise(seconds, decay, seed, 1.0)
    n = int(seconds * RATE)
    out = array.array("f", bytes(4 * n))
    ratios = (2.0, 3.0, 4.16, 5.43, 6.79, 8.21)
    for i in range(n):
        t = i / RATE
        s = sum(1.0 if (t * 300 * r) % 1 < 0.5 else -1.0 for r in ratios) / 6
        out[i] = s * math.exp(-t * decay)
    return biquad(out, 5000, "high")


@functools.lru_cache(maxsize=None)
def extra(kind, seed):
    if kind == "shaker":
        return noise(0.07, 55, seed, 1.0)
    if kind == "openhat":
        return hat(12, True, seed, 0.3)
    if kind == "crash":
        return noise(1.2, 3.5, seed, 1.0)
    if kind == "cowbell":
        a, b = tone(540, 0.25, "square", 0.001, 0.05, 0.1, 0.05), tone(800, 0.25, "square", 0.001, 0.05, 0.1, 0.05)
        return array.array("f", [(x + y) * 0.5 for x, y in zip(a, b)])
    # tom: a pitched drum for fills
    n = int(0.3 * RATE)
    out = array.array("f", bytes(4 * n))
    ph = 0.0
    for i in range(n):
        t = i / RATE
        ph += (180 + 90 * math.exp(-t * 20)) / RATE
        out[i] = math.sin(2 * math.pi * ph) * math.exp(-t * 12)
    return out


# ---- one song ----

def section_list(tune):
    """(kind, first bar, bars) of each section, in order."""
    out, bar = [], 0
    for kind, bars in tune["form"]:
        out.append((kind, bar, bars))
        bar += bars
    return out, bar


def phrase(kind, rnd, step, bars, fast):
    """The rhythm of a section's melody, as (beat, length) pairs over `bars` bars."""
    beats = bars * 4
    if kind == "break":
        # A long note, then the same with an answer on the third beat.
        return [(0.0, 3.0), (4.0, 2.0), (6.0, 2.0)]
    if kind == "intro":
        # The motif the song opens with: a pulse on the first and third beats, filled now and then.
        step, fill = 1.0, 0.35
    # The verse leaves more of its grid empty than the chorus; the fast songs' verses move on whole
    # beats and their choruses on half beats, fewer of them filled.
    elif fast:
        step = 1.0 if kind == "verse" else 0.5
        fill = 0.75 if kind == "verse" else 0.6
    else:
        fill = 0.55 if kind == "verse" else 0.8
    out, b = [], 0.0
    while b < beats:
        # The phrase's first note is always there (in the intro, every other beat); then notes on
        # the grid at the section's density.
        if b == 0 or (kind == "intro" and b % 2 == 0) or rnd.random() < fill:
            out.append(b)
        b += step
    notes = []
    for i, start in enumerate(out):
        end = out[i + 1] if i + 1 < len(out) else beats
        notes.append((start, end - start))
    return notes


def make_song(name, tune):
    rnd = random.Random(tune["seed"])
    kit = KITS[name]
    bpm = tune["bpm"]
    beat = 60.0 / bpm
    sections, bars = section_list(tune)
    seconds = bars * 4 * beat + 3.0  # the last chord rings out
    length = int(seconds * RATE)
    stems = {k: array.array("f", bytes(4 * length)) for k in ("drums", "low", "pad", "lead", "arp")}
    scale = MINOR if tune["minor"] else MAJOR
    root = tune["root"]
    bass_wave, pad_wave, lead_wave = tune["waves"]

    def at(b):
        return int(round(b * beat * RATE))

    def degree(d, octave=0):
        return root + scale[d % 7] + 12 * (d // 7 + octave)

    k = kick(*kit["kick"])
    sn = snare(*kit["snare"], tune["seed"])
    hh = hat(*kit["hat"], tune["seed"] + 1)
    ex = extra(kit["extra"], tune["seed"] + 2)
    step = 0.5 if bpm <= 128 else 1.0
    motifs = {}  # per kind of section: the phrase rhythm and its contour, made once per song
    notes = []   # (ms, section index)
    section_gain = []  # (start sample, end sample, dB at start, dB at end)

    for si, (kind, first, count) in enumerate(sections):
        prof = PROFILES[kind]
        progkey = {"verse": "verse", "chorus": "chorus", "break": "brk"}.get(kind, "verse")
        prog = tune["prog"][progkey]
        start_b = first * 4
        for bar in range(first, first + count):
            d = prog[(bar - first) % len(prog)]
            b0 = bar * 4
            last_bar = bar == first + count - 1
            # Drums.
            style = prof["drums"]
            for beat_i in range(4):
                b = b0 + beat_i
                if style == "light":
                    if beat_i == 0 or (beat_i == 2 and kind == "intro"):
                        add(stems["drums"], at(b), k, 0.7)
                    add(stems["drums"], at(b), hh, 0.12)
                elif style in ("groove", "full"):
                    if beat_i in (1, 3):
                        add(stems["drums"], at(b), sn, 0.5)
                    t = 0.0
                    while t < 1.0:
                        add(stems["drums"], at(b + t), hh, 0.14 if t == 0 else 0.09)
                        t += kit["hat_step"]
                elif style == "break" and beat_i % 2 == 1 and kit["extra"] in ("shaker", "cowbell"):
                    add(stems["drums"], at(b), ex, 0.12)
            if style in ("groove", "full"):
                for p in kit["kick_pat"]:
                    add(stems["drums"], at(b0 + p), k, 0.85)
            if style == "full":
                e = kit["extra"]
                if e == "crash":
                    if bar == first:
                        add(stems["drums"], at(b0), ex, 0.25)
                elif e == "tom":
                    if last_bar:
                        for j in range(4):
                            add(stems["drums"], at(b0 + 3 + j * 0.25), ex, 0.35)
                elif e == "openhat":
                    for j in range(4):
                        add(stems["drums"], at(b0 + j + 0.5), ex, 0.1)
                else:
                    for j in range(8):
                        add(stems["drums"], at(b0 + j * 0.5), ex, 0.1)
                if last_bar and e != "tom":
                    for j in range(4):
                        add(stems["drums"], at(b0 + 3 + j * 0.25), sn, 0.25 + 0.08 * j)
            # Chords: the triad held for the bar (an octave up in the chorus).
            lift = 1 if kind == "chorus" else 0
            for st in (0, 2, 4):
                add(stems["pad"], at(b0), tone(freq(degree(d + st, lift)), beat * 4, pad_wave, 0.03, 1.5, 0.5, 0.25),
                    0.06 * prof["pad"])
            # Bass: roots on the beats (eighths in the chorus of the fast songs), high enough for a
            # small speaker.
            if prof["bass"]:
                bsteps = [i * 0.5 for i in range(8)] if kind == "chorus" and bpm >= 128 else [0, 1, 2, 3]
                for s in bsteps:
                    m = degree(d, -1)
                    while freq(m) < LOW_CUT:  # the bass line sits where a small speaker still plays it
                        m += 12
                    m += 12 if s == 3 else 0
                    add(stems["low"], at(b0 + s),
                        tone(freq(m), beat * (0.45 if len(bsteps) == 8 else 0.9), bass_wave, 0.005, 0.2, 0.5, 0.03), 0.2)
            # Arpeggio in the chorus: the triad in sixteenths... eighths, quiet, over the lead's register.
            if prof["arp"]:
                for j in range(8):
                    m = degree(d + (0, 2, 4, 7)[j % 4], 2)
                    add(stems["arp"], at(b0 + j * 0.5), tone(freq(m), beat * 0.4, "triangle", 0.002, 0.08, 0.2, 0.03), 0.05)
        # The lead: a phrase per kind of section, made once and varied on each pass.
        if prof["lead"]:
            lk = prof["lead"]
            pbars = 2
            if lk not in motifs:
                contour, p = [], 0
                rhythm = phrase(lk, rnd, step, pbars, bpm > 128)
                for _ in rhythm:
                    p = max(-3, min(4, p + rnd.choice([-2, -1, 1, 2, 0, 1])))
                    contour.append(p)
                motifs[lk] = (rhythm, contour)
            rhythm, contour = motifs[lk]
            base = {"intro": 6, "verse": 4, "chorus": 8, "break": 6}[lk]
            for rep in range(count // pbars):
                pb = start_b + rep * pbars * 4
                shift = rnd.choice([0, 0, 1, -1]) if rep % 2 else 0  # every other pass answers the first
                for (off, ln), c in zip(rhythm, contour):
                    b = pb + off
                    if b < COUNT_IN:  # the song opens with drums alone
                        continue
                    bar = int(b // 4)
                    d = prog[(bar - first) % len(prog)]
                    want = base + c + shift
                    chord_tone = d + min((0, 2, 4, 7, -3), key=lambda t: abs((d + t) - want))
                    m = degree(chord_tone, 1)
                    dur = beat * min(ln, 2.5) * 0.9
                    lead = tone(freq(m), dur, lead_wave, 0.008, 0.35 if lk != "break" else 1.2, 0.55, 0.06, 0.004)
                    add(stems["lead"], at(b), lead, {"intro": 0.13, "break": 0.14}.get(lk, 0.17))
                    notes.append((int(round(b * beat * 1000)), si))
        g0 = prof["gain"]
        g1 = -24.0 if kind == "outro" else g0
        section_gain.append((at(start_b), at((first + count) * 4) if si + 1 < len(sections) else length, g0, g1))

    # Small-speaker mix: the kick and the bass lose what lies well below the cut.
    stems["drums"] = biquad(biquad(stems["drums"], 110, "high"), 110, "high")
    stems["low"] = biquad(stems["low"], 100, "high")
    weights = {"drums": 1.0, "low": 1.0, "pad": 1.0, "lead": 1.0, "arp": 1.0}
    mix = array.array("f", bytes(4 * length))
    for key, stem in stems.items():
        w = weights[key]
        for i, x in enumerate(stem):
            mix[i] += x * w
    for s0, s1, g0, g1 in section_gain:
        span = max(1, s1 - s0)
        for i in range(s0, min(s1, length)):
            db = g0 + (g1 - g0) * (i - s0) / span
            mix[i] *= 10 ** (db / 20)
    peak = max(max(mix), -min(mix)) or 1.0
    scale_to = 0.89 / peak
    pcm = array.array("h", [int(max(-1.0, min(1.0, x * scale_to)) * 32767) for x in mix])
    return pcm, notes, beat * 1000, seconds, sections, stems["lead"], mix


# ---- measuring ----

def low_share(samples):
    low = biquad(samples, LOW_CUT, "low")
    total = sum(x * x for x in samples) or 1.0
    return sum(x * x for x in low) / total


def rms_db(samples):
    if not samples:
        return -120.0
    e = sum(x * x for x in samples) / len(samples)
    return 10 * math.log10(e) if e > 0 else -120.0


def onsets(samples):
    """Times (s) where the part's 5 ms energy jumps well above its last 30 ms."""
    hop = int(0.005 * RATE)
    env = [sum(x * x for x in samples[i:i + hop]) / hop for i in range(0, len(samples) - hop, hop)]
    peak = max(env) or 1.0
    out, last = [], -1.0
    for i in range(6, len(env)):
        before = sum(env[i - 6:i]) / 6
        if env[i] > 1e-4 * peak and env[i] > 4 * before + 1e-9 * peak:
            t = i * hop / RATE
            if t - last > 0.05:
                out.append(t)
            last = t
    return out


def read_notes(path):
    """The note times (ms) of a written beatmap, read as the game reads them."""
    out, section = [], None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("//"):
                continue
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1].lower()
                continue
            if section == "hits":
                out.append(int(line.split(",")[1]))
    return out


def check_song(name, folder, lead, mix, sections, beat_ms):
    """The independent check and the figures: notes on lead onsets, energy below LOW_CUT, sections."""
    notes = read_notes(os.path.join(folder, "beatmap.txt"))
    found = onsets(lead)
    j, worst = 0, 0.0
    for t in notes:
        s = t / 1000.0
        while j + 1 < len(found) and found[j + 1] <= s:
            j += 1
        near = min(abs(s - found[i]) for i in range(max(0, j - 1), min(len(found), j + 2)))
        worst = max(worst, near)
        if near > ONSET_TOLERANCE:
            return False, "%s: the note at %d ms is %.0f ms from the lead's nearest onset" % (name, t, near * 1000)
    opening = START_DELAY + notes[0] / 1000.0
    if opening > MAX_IDLE:
        return False, "%s: the first note comes %.2f s after the level starts" % (name, opening)
    wait, after = max((b - a, a) for a, b in zip(notes, notes[1:]))
    if wait > MAX_IDLE * 1000:
        return False, "%s: %d ms without a note after the one at %d ms" % (name, wait, after)
    share = low_share(mix)
    if share >= MAX_LOW_SHARE:
        return False, "%s: %.1f %% of the energy lies below %d Hz" % (name, share * 100, LOW_CUT)
    bar = 4 * beat_ms / 1000.0
    rows = []
    for kind, first, count in sections:
        a, b = int(first * bar * RATE), int((first + count) * bar * RATE)
        n = sum(1 for t in notes if first * bar - 0.001 <= t / 1000.0 < (first + count) * bar - 0.001)
        rows.append("%s %d-%d %d notes %.0f dB %.1f/bar" % (kind, first + 1, first + count, n, rms_db(mix[a:b]), n / count))
    return True, "%s: %d notes, first at %d ms (%.2f s after the level starts), longest wait %d ms, worst note-onset " \
        "gap %.1f ms, %.1f %% below %d Hz; %s" % (name, len(notes), notes[0], opening, wait, worst * 1000, share * 100,
                                                 LOW_CUT, "; ".join(rows))


# ---- files ----

def write_wav(path, pcm):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes() if sys.byteorder == "little" else struct.pack("<%dh" % len(pcm), *pcm))


def write_beatmap(path, name, tune, notes, beat_ms, sections):
    bars = sum(c for _, c in tune["form"])
    form = ", ".join("%s %d" % (k, c) for k, c in tune["form"])
    lines = [
        "// %s: %d BPM, %d bars (%s); notes are the lead's note starts (made by scripts/make_songs.py)"
        % (name, tune["bpm"], bars, form),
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
    shown = -1
    for t, si in notes:
        if si != shown:
            kind, first, count = sections[si]
            lines.append("// %s, bars %d-%d" % (kind, first + 1, first + count))
            shown = si
        lines.append("0,%d" % t)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def ensure_oggenc():
    if shutil.which("oggenc"):
        return
    print("oggenc is missing; installing vorbis-tools")
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.check_call(sudo + ["apt-get", "install", "-y", "-qq", "vorbis-tools"])


def build(job):
    name, out, tmp = job
    tune = SONGS[name]
    pcm, notes, beat_ms, seconds, sections, lead, mix = make_song(name, tune)
    folder = os.path.join(out, name)
    os.makedirs(folder, exist_ok=True)
    wav = os.path.join(tmp, name + ".wav")
    write_wav(wav, pcm)
    # A fixed stream serial number, so the same song is the same file.
    subprocess.check_call(["oggenc", "-Q", "-q", "2", "-s", str(tune["seed"]), "-o", os.path.join(folder, "music.ogg"), wav])
    write_beatmap(os.path.join(folder, "beatmap.txt"), name, tune, notes, beat_ms, sections)
    ok, line = check_song(name, folder, lead, mix, sections, beat_ms)
    return ok, "%.1f s, %d BPM. %s" % (seconds, tune["bpm"], line)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "content", "Songs"))
    ap.add_argument("--only")
    ap.add_argument("--jobs", type=int, default=min(5, os.cpu_count() or 1))
    args = ap.parse_args()
    ensure_oggenc()
    names = [n for n in SONGS if not args.only or n == args.only]
    with tempfile.TemporaryDirectory() as tmp:
        with multiprocessing.Pool(max(1, args.jobs)) as pool:
            results = pool.map(build, [(n, args.out, tmp) for n in names])
    for ok, line in results:
        print(line if ok else "check failed: " + line)
    if not all(ok for ok, _ in results):
        sys.exit(1)


if __name__ == "__main__":
    main()
