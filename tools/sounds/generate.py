#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loops (standard library only).

    python3 tools/sounds/generate.py          # writes resources/sounds/*.wav and resources/music/*.wav
    python3 tools/sounds/generate.py NAME...  # only these (effect names, "lobby" or "ingame")

Effects: 16-bit PCM mono 44100 Hz, peaks at about -3 dBFS. Music: 16-bit PCM
mono 22050 Hz, peaks at about -9 dBFS so effects sit above it; each loop is
rendered into a ring buffer, so notes ringing past the end wrap round to the
start and the loop has no seam. Every random source has a fixed seed.
"""

import math
import os
import random
import struct
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SOUNDS = os.path.join(ROOT, "resources", "sounds")
MUSIC = os.path.join(ROOT, "resources", "music")

SR = 44100
TAU = 2 * math.pi


# ---------------------------------------------------------------- building blocks

def n_samples(dur, sr=SR):
    return max(1, int(round(dur * sr)))


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def silence(dur, sr=SR):
    return [0.0] * n_samples(dur, sr)


def tone(freq, dur, *, sr=SR, partials=((1, 1.0),), decay=None, attack=0.003, release=0.02,
         vibrato=(0, 0), shape="sine"):
    """Additive tone. freq is Hz or a function of t (a sweep). partials are
    (ratio, amplitude) pairs; decay is an exponential time constant in s."""
    n = n_samples(dur, sr)
    out = [0.0] * n
    fn = freq if callable(freq) else (lambda t, f=freq: f)
    vib_rate, vib_depth = vibrato
    phase = 0.0
    nyquist = 0.45 * sr
    for i in range(n):
        t = i / sr
        f = fn(t)
        if vib_depth:
            f *= 1 + vib_depth * math.sin(TAU * vib_rate * t)
        phase += f / sr
        s = 0.0
        for ratio, amp in partials:
            if f * ratio > nyquist:  # would fold back as a harsh alias
                continue
            p = phase * ratio
            if shape == "sine":
                s += amp * math.sin(TAU * p)
            elif shape == "tri":
                x = p - math.floor(p)
                s += amp * (4 * abs(x - 0.5) - 1)
            elif shape == "soft_square":
                s += amp * math.tanh(3 * math.sin(TAU * p))
        env = 1.0
        if attack and t < attack:
            env = t / attack
        if decay:
            env *= math.exp(-t / decay)
        if release and t > dur - release:
            env *= max(0.0, (dur - t) / release)
        out[i] = s * env
    return out


def fm(freq, dur, *, ratio=2.0, index=2.0, index_decay=0.1, decay=0.3, attack=0.002, sr=SR):
    """Two-operator FM: bells, toy piano, mallets."""
    n = n_samples(dur, sr)
    out = [0.0] * n
    fn = freq if callable(freq) else (lambda t, f=freq: f)
    pc = pm = 0.0
    for i in range(n):
        t = i / sr
        f = fn(t)
        pc += f / sr
        pm += f * ratio / sr
        idx = index * math.exp(-t / index_decay)
        env = math.exp(-t / decay) * (min(1.0, t / attack) if attack else 1.0)
        if t > dur - 0.01:
            env *= max(0.0, (dur - t) / 0.01)
        out[i] = env * math.sin(TAU * pc + idx * math.sin(TAU * pm))
    return out


def noise(dur, seed, sr=SR):
    rnd = random.Random(seed)
    return [rnd.uniform(-1, 1) for _ in range(n_samples(dur, sr))]


def envelope(sig, *, attack=0.002, decay=None, hold=0.0, release=0.01, sr=SR):
    n = len(sig)
    dur = n / sr
    out = [0.0] * n
    for i in range(n):
        t = i / sr
        e = min(1.0, t / attack) if attack else 1.0
        if decay and t > hold:
            e *= math.exp(-(t - hold) / decay)
        if release and t > dur - release:
            e *= max(0.0, (dur - t) / release)
        out[i] = sig[i] * e
    return out


def lowpass(sig, cutoff, sr=SR):
    """One-pole low-pass; cutoff may be a function of t."""
    out = [0.0] * len(sig)
    y = 0.0
    fn = cutoff if callable(cutoff) else (lambda t, c=cutoff: c)
    for i, x in enumerate(sig):
        c = fn(i / sr)
        a = 1 - math.exp(-TAU * c / sr)
        y += a * (x - y)
        out[i] = y
    return out


def highpass(sig, cutoff, sr=SR):
    low = lowpass(sig, cutoff, sr)
    return [x - l for x, l in zip(sig, low)]


def bandpass(sig, centre, q=4.0, sr=SR):
    """RBJ band-pass biquad; centre may be a function of t (a resonant sweep)."""
    out = [0.0] * len(sig)
    x1 = x2 = y1 = y2 = 0.0
    fn = centre if callable(centre) else (lambda t, c=centre: c)
    for i, x in enumerate(sig):
        f = min(fn(i / sr), sr * 0.45)
        w = TAU * f / sr
        alpha = math.sin(w) / (2 * q)
        b0, b2 = alpha, -alpha
        a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, x
        y2, y1 = y1, y
        out[i] = y
    return out


def gain(sig, g):
    return [x * g for x in sig]


def mix(length_s, *parts, sr=SR):
    """parts: (start_seconds, signal, gain)."""
    out = [0.0] * n_samples(length_s, sr)
    for start, sig, g in parts:
        o = int(start * sr)
        for i, x in enumerate(sig):
            j = o + i
            if j >= len(out):
                break
            out[j] += x * g
    return out


def fade_out(sig, dur, sr=SR):
    n = min(len(sig), n_samples(dur, sr))
    out = list(sig)
    for k in range(n):
        out[len(sig) - n + k] *= 1 - (k + 1) / n
    return out


def loopify(sig, loop_s, xfade_s, sr=SR):
    """Cross-fade the part past loop_s into the head so the clip loops without a click."""
    n = n_samples(loop_s, sr)
    xf = min(n_samples(xfade_s, sr), len(sig) - n)
    out = sig[:n]
    for k in range(xf):
        a = k / xf
        out[k] = sig[k] * a + sig[n + k] * (1 - a)
    return out


def normalise(sig, peak):
    m = max(1e-9, max(abs(x) for x in sig))
    return [x * peak / m for x in sig]


def soft_clip(sig):
    return [math.tanh(x) for x in sig]


def write_wav(path, sig, sr=SR):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for x in sig:
        v = int(round(max(-1.0, min(1.0, x)) * 32767))
        frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(bytes(frames))


# ---------------------------------------------------------------- effects

def bell(m, dur, g=1.0, decay=0.35):
    f = midi_hz(m)
    # high notes get a gentler modulation so their sidebands stay below Nyquist
    return gain(fm(f, dur, ratio=3.5, index=1.6 * min(1.0, 1200 / f), index_decay=0.08, decay=decay), g)


def chime(m, dur, decay=0.5):
    f = midi_hz(m)
    return tone(f, dur, partials=((1, 1), (2.76, 0.35), (5.4, 0.15), (8.9, 0.05)), decay=decay, attack=0.002)


def candy_match():
    pop = tone(lambda t: 600 + 900 * min(1, t / 0.04), 0.2, partials=((1, 1), (2, 0.3)), decay=0.05)
    sparkle = chime(91, 0.25, decay=0.08)
    click = envelope(highpass(noise(0.02, 1), 3000), decay=0.004)
    return mix(0.26, (0, pop, 0.9), (0.015, sparkle, 0.35), (0, click, 0.25))


def error():
    a = tone(233, 0.14, partials=((1, 1), (3, 0.2)), shape="soft_square", decay=0.12)
    b = tone(185, 0.2, partials=((1, 1), (3, 0.2)), shape="soft_square", decay=0.12)
    return lowpass(mix(0.36, (0, a, 0.6), (0.13, b, 0.6)), 1800)


def honey():
    glop = tone(lambda t: 420 - 260 * t / 0.3 + 40 * math.sin(TAU * 18 * t), 0.32,
                partials=((1, 1), (2, 0.25)), decay=0.12)
    ooze = envelope(lowpass(noise(0.3, 2), 500), attack=0.02, decay=0.08)
    return mix(0.34, (0, glop, 0.8), (0, ooze, 0.5))


def syrup():
    squish = envelope(bandpass(noise(0.3, 3), lambda t: 400 + 2400 * t / 0.3, q=6), attack=0.01, decay=0.09)
    blip = tone(lambda t: 300 + 500 * t / 0.2, 0.2, decay=0.07)
    return mix(0.32, (0, squish, 2.0), (0.02, blip, 0.5))


def ice():
    crack = envelope(highpass(noise(0.25, 4), 2500), decay=0.035)
    rnd = random.Random(5)
    parts = [(0, crack, 0.9)]
    for k in range(6):
        parts.append((0.01 + k * 0.035 + rnd.uniform(0, 0.02), chime(rnd.choice((96, 98, 100, 103, 105)), 0.3,
                                                                       decay=0.07), 0.25))
    return mix(0.48, *parts)


def marshmallow():
    puff = envelope(lowpass(noise(0.34, 6), lambda t: 1400 - 3000 * t), attack=0.03, decay=0.08)
    thump = tone(lambda t: 180 - 100 * t / 0.2, 0.2, decay=0.06)
    return mix(0.36, (0, puff, 1.2), (0, thump, 0.6))


def chocolate():
    rnd = random.Random(7)
    parts = []
    for k in range(7):
        c = envelope(bandpass(noise(0.05, 70 + k), rnd.uniform(900, 2600), q=3), decay=0.01)
        parts.append((k * 0.04 + rnd.uniform(0, 0.015), c, rnd.uniform(1.5, 2.5)))
    thud = tone(150, 0.12, decay=0.04)
    return mix(0.38, (0, thud, 0.5), *parts)


def collectable():
    notes = (84, 88, 91, 96)
    parts = [(i * 0.07, bell(m, 0.35, decay=0.18), 0.7) for i, m in enumerate(notes)]
    return mix(0.58, *parts)


def chocolate_expand():
    bub = []
    for k, (st, f) in enumerate(((0, 180), (0.09, 240), (0.17, 210), (0.25, 300))):
        b = tone(lambda t, f=f: f * (1 + 2.5 * t / 0.08), 0.08, decay=0.03)
        bub.append((st, b, 0.7))
    goo = envelope(lowpass(noise(0.42, 8), 350), attack=0.05, decay=0.15)
    return mix(0.44, (0, goo, 0.8), *bub)


def candy_falling():
    thud = tone(lambda t: 320 - 180 * t / 0.07, 0.07, partials=((1, 1), (2, 0.15)), decay=0.025)
    tick = envelope(bandpass(noise(0.02, 9), 2200, q=2), decay=0.004)
    return mix(0.08, (0, thud, 0.8), (0, tick, 0.4))


def color_bomb():
    sweep = fm(lambda t: 200 * 2 ** (t * 3.2), 0.9, ratio=1.5, index=3, index_decay=0.6, decay=0.5)
    whoosh = envelope(bandpass(noise(1.0, 10), lambda t: 300 + 4000 * t, q=1.5), attack=0.2, decay=0.25)
    parts = [(0, sweep, 0.5), (0, whoosh, 1.5)]
    for i, m in enumerate((84, 88, 91, 95, 96, 100)):
        parts.append((0.45 + i * 0.06, chime(m, 0.6, decay=0.25), 0.3))
    boom = tone(lambda t: 110 - 70 * t, 0.5, decay=0.15)
    parts.append((0.42, boom, 0.8))
    return fade_out(mix(1.25, *parts), 0.15)


def line_zap():
    zap = tone(lambda t: 2200 * math.exp(-t * 7) + 180, 0.45, partials=((1, 1), (2, 0.3), (3, 0.12)),
               decay=0.2, vibrato=(30, 0.04))
    swoosh = envelope(bandpass(noise(0.45, 11), lambda t: 5000 - 9000 * t, q=1.2), attack=0.01, decay=0.12)
    return mix(0.48, (0, zap, 0.6), (0, swoosh, 1.3))


def candy_wrap():
    boom = tone(lambda t: 140 * math.exp(-t * 5) + 40, 0.6, partials=((1, 1), (2, 0.2)), decay=0.16)
    burst = envelope(lowpass(noise(0.5, 12), lambda t: 4000 * math.exp(-t * 6) + 200), decay=0.09)
    sparkle = chime(93, 0.3, decay=0.1)
    return soft_clip(mix(0.62, (0, boom, 1.2), (0, burst, 1.2), (0.05, sparkle, 0.2)))


def booster_award():
    parts = []
    for i in range(9):
        parts.append((i * 0.035, bell(79 + i * 2, 0.25, decay=0.1), 0.5))
    shimmer = envelope(highpass(noise(0.5, 13), 6000), attack=0.1, decay=0.15)
    parts.append((0, shimmer, 0.3))
    return mix(0.56, *parts)


def star_progress():
    return mix(0.7, (0, chime(88, 0.6, decay=0.3), 0.6), (0.09, chime(95, 0.6, decay=0.3), 0.6),
               (0.09, bell(100, 0.4, decay=0.15), 0.2))


def reached_goal():
    notes = ((0, 72), (0.1, 76), (0.2, 79), (0.3, 84))
    parts = [(t, bell(m, 0.4, decay=0.2), 0.6) for t, m in notes]
    chord = [(0.42, tone(midi_hz(m), 0.45, partials=((1, 1), (2, 0.3), (3, 0.1)), decay=0.25), 0.22)
             for m in (72, 76, 79, 84)]
    return mix(0.9, *(parts + chord))


def compliment():
    parts = [(0, chime(91, 0.5, decay=0.22), 0.5), (0.08, chime(96, 0.6, decay=0.25), 0.5)]
    for i in range(5):
        parts.append((0.15 + i * 0.05, bell(100 + (i % 3) * 3, 0.2, decay=0.06), 0.18))
    return mix(0.72, *parts)


def button():
    pop = tone(lambda t: 900 + 500 * min(1, t / 0.02), 0.07, decay=0.018)
    click = envelope(bandpass(noise(0.02, 14), 3500, q=2), decay=0.003)
    return mix(0.08, (0, pop, 0.8), (0, click, 0.4))


def coin_clink(offset=0):
    f = 2400 + offset
    return tone(f, 0.35, partials=((1, 1), (1.47, 0.6), (2.09, 0.4), (2.56, 0.25)), decay=0.07, attack=0.001)


def coins_pop():
    return mix(0.4, (0, coin_clink(), 0.5), (0.07, coin_clink(500), 0.45), (0.13, coin_clink(200), 0.3))


def buy_pop():
    pop = button()
    return mix(0.48, (0, pop, 0.8), (0.05, bell(84, 0.3, decay=0.12), 0.5), (0.13, bell(91, 0.35, decay=0.15), 0.5),
               (0.13, coin_clink(300), 0.25))


def rain():
    dur = 5.0
    base = lowpass(highpass(noise(dur + 0.5, 15), 400), 3500)
    rnd = random.Random(16)
    drops = []
    for _ in range(90):
        st = rnd.uniform(0, dur)
        d = tone(lambda t, f=rnd.uniform(1800, 4200): f * (1 - 2 * t), 0.03, decay=0.008)
        drops.append((st, d, rnd.uniform(0.1, 0.3)))
    return loopify(mix(dur + 0.5, (0, base, 0.35), *drops), dur, 0.5)


def open_slot():
    whoosh = envelope(bandpass(noise(0.5, 17), lambda t: 500 + 3000 * t, q=1.2), attack=0.12, decay=0.12)
    parts = [(0, whoosh, 1.2)]
    for k in range(6):
        tick = envelope(bandpass(noise(0.02, 30 + k), 1800 + k * 150, q=4), decay=0.005)
        parts.append((0.2 + k * 0.05, tick, 1.4))
    parts += [(0.52, bell(84, 0.35, decay=0.15), 0.5), (0.6, bell(91, 0.4, decay=0.18), 0.5)]
    return mix(0.95, *parts)


def win():
    seq = ((0, 72), (0.08, 76), (0.16, 79), (0.24, 84), (0.32, 88), (0.4, 91), (0.5, 96))
    parts = [(t, bell(m, 0.5, decay=0.22), 0.45) for t, m in seq]
    for m in (72, 76, 79, 84):
        parts.append((0.6, tone(midi_hz(m), 0.9, partials=((1, 1), (2, 0.35), (3, 0.15)), decay=0.4,
                                attack=0.01, vibrato=(5.5, 0.004)), 0.18))
    rnd = random.Random(18)
    for k in range(10):
        parts.append((0.5 + k * 0.08 + rnd.uniform(0, 0.03), coin_clink(rnd.uniform(-300, 600)), 0.15))
    return fade_out(mix(1.6, *parts), 0.2)


def win_star_pop():
    pop = tone(lambda t: 700 + 1400 * min(1, t / 0.03), 0.12, decay=0.03)
    sparkle = mix(0.3, (0.03, chime(100, 0.25, decay=0.07), 0.4), (0.08, chime(103, 0.22, decay=0.06), 0.3))
    return mix(0.32, (0, pop, 0.7), (0, sparkle, 1.0))


def reel_spin():
    # one second of reel ratchet that loops; the game bends its pitch
    dur = 1.0
    parts = [(0, lowpass(noise(dur + 0.2, 19), 900), 0.15)]
    for k in range(16):
        tick = envelope(bandpass(noise(0.025, 40 + k), 1500, q=5), decay=0.006)
        parts.append((k / 16, tick, 1.6))
    return loopify(mix(dur + 0.2, *parts), dur, 0.2)


def wheel_spin():
    dur = 1.0
    parts = []
    for k in range(10):
        tick = tone(1900, 0.03, partials=((1, 1), (2.3, 0.4)), decay=0.006, attack=0.0005)
        parts.append((k / 10, tick, 0.8))
    return mix(dur, *parts)


EFFECTS = {
    "CandyMatch": candy_match,
    "Error": error,
    "Honey": honey,
    "Syrup": syrup,
    "Ice": ice,
    "Marshmallow": marshmallow,
    "Chocolate": chocolate,
    "Collectable": collectable,
    "ChocolateExpand": chocolate_expand,
    "CandyFalling": candy_falling,
    "ColorBomb": color_bomb,
    "LineVerticalHorizontal": line_zap,
    "CandyWrap": candy_wrap,
    "BoosterAward": booster_award,
    "StarProgressBar": star_progress,
    "ReachedGoal": reached_goal,
    "ComplimentText": compliment,
    "Button": button,
    "CoinsPopButton": coins_pop,
    "BuyPopButton": buy_pop,
    "Rain": rain,
    "open_slot": open_slot,
    "Win": win,
    "WinStarPop": win_star_pop,
    # looping clips for the reel and prize-wheel rotate sources
    "ReelSpin": reel_spin,
    "WheelSpin": wheel_spin,
}

# frequent or background sounds sit lower
PEAKS = {"CandyFalling": 0.4, "Button": 0.55, "Error": 0.45, "Rain": 0.35, "ReelSpin": 0.45, "WheelSpin": 0.5}
EFFECT_PEAK = 0.7
LOOPS = {"Rain", "ReelSpin", "WheelSpin"}


# ---------------------------------------------------------------- music

MSR = 22050


class Loop:
    """A ring buffer of a whole number of bars."""

    def __init__(self, bpm, bars):
        self.beat = 60.0 / bpm
        self.n = n_samples(bars * 4 * self.beat, MSR)
        self.buf = [0.0] * self.n

    def add(self, beat, sig, g):
        o = int(round(beat * self.beat * MSR))
        n = self.n
        buf = self.buf
        for i, x in enumerate(sig):
            buf[(o + i) % n] += x * g


def m_pluck(m, dur, decay=0.25):
    """Marimba-like mallet: fundamental plus a quickly dying fourth partial."""
    f = midi_hz(m)
    return tone(f, dur, sr=MSR, partials=((1, 1), (4, 0.25), (10, 0.04)), decay=decay, attack=0.002,
                release=0.03)


def m_bass(m, dur):
    f = midi_hz(m)
    return tone(f, dur, sr=MSR, partials=((1, 1), (2, 0.35), (3, 0.1)), decay=0.5, attack=0.005, release=0.04)


def m_lead(m, dur):
    return fm(midi_hz(m), dur, ratio=2.0, index=1.2, index_decay=0.15, decay=0.6, attack=0.008, sr=MSR)


def m_bell(m, dur):
    return fm(midi_hz(m), dur, ratio=3.5, index=1.2, index_decay=0.06, decay=0.3, sr=MSR)


def m_kick():
    return tone(lambda t: 50 + 120 * math.exp(-t * 30), 0.25, sr=MSR, decay=0.08, attack=0.001)


def m_clap(seed):
    return envelope(bandpass(noise(0.15, seed, MSR), 1500, q=1.0, sr=MSR), decay=0.035, sr=MSR)


def m_hat(seed):
    return envelope(highpass(noise(0.05, seed, MSR), 6000, sr=MSR), decay=0.012, sr=MSR)


CHORDS = {  # root (bass midi) and chord tones (midi, middle register)
    "C": (36, (60, 64, 67)), "Am": (45, (57, 60, 64)), "F": (41, (57, 60, 65)),
    "G": (43, (55, 59, 62)), "Em": (40, (55, 59, 64)), "Dm": (38, (57, 62, 65)),
}


def lobby():
    loop = Loop(96, 8)
    prog = ["C", "Am", "F", "G", "C", "Am", "F", "C"]
    melody = [
        [(0, 1, 76), (1, 1, 79), (2, 1.5, 84), (3.5, 0.5, 81)],
        [(0, 1, 79), (1, 0.5, 76), (1.5, 0.5, 74), (2, 2, 76)],
        [(0, 1, 81), (1, 1, 77), (2, 1, 72), (3, 1, 74)],
        [(0, 1.5, 74), (1.5, 0.5, 76), (2, 1, 79), (3, 1, 71)],
        [(0, 1, 76), (1, 1, 79), (2, 1, 84), (3, 0.5, 86), (3.5, 0.5, 84)],
        [(0, 1, 81), (1, 1, 79), (2, 2, 76)],
        [(0, 1, 77), (1, 1, 81), (2, 1, 79), (3, 1, 74)],
        [(0, 2, 72), (2, 1, 76), (3, 1, 79)],
    ]
    for bar, name in enumerate(prog):
        b0 = bar * 4
        root, tones = CHORDS[name]
        if bar == 6:  # F then G in the seventh bar
            loop.add(b0, m_bass(41, loop.beat * 1.9), 0.5)
            loop.add(b0 + 2, m_bass(43, loop.beat * 1.9), 0.5)
        else:
            loop.add(b0, m_bass(root, loop.beat * 1.9), 0.5)
            loop.add(b0 + 2, m_bass(root + 7, loop.beat * 1.9), 0.4)
        arp = [tones[0], tones[1], tones[2], tones[1], tones[2], tones[1], tones[0] + 12, tones[1]]
        for k, m in enumerate(arp):
            loop.add(b0 + k * 0.5, m_pluck(m, 0.6, decay=0.22), 0.16)
        for (bt, du, m) in melody[bar]:
            loop.add(b0 + bt, m_lead(m, du * loop.beat + 0.25), 0.24)
        # light percussion
        for k in range(8):
            loop.add(b0 + k * 0.5, m_hat(500 + bar * 8 + k), 0.05 if k % 2 else 0.08)
        loop.add(b0, m_kick(), 0.35)
        loop.add(b0 + 2, m_kick(), 0.3)
        loop.add(b0 + 1, m_clap(600 + bar), 0.09)
        loop.add(b0 + 3, m_clap(700 + bar), 0.09)
        if bar % 2 == 1:
            loop.add(b0 + 3.5, m_bell(tones[2] + 24, 0.4), 0.08)
    return loop.buf


def ingame():
    loop = Loop(120, 10)
    prog = ["Am", "F", "C", "G", "Am", "F", "G", "Em", "F", "G"]
    melody = [
        [(0, 0.5, 76), (0.5, 0.5, 76), (1, 0.5, 72), (1.5, 1, 76), (2.5, 0.5, 79), (3, 1, 81)],
        [(0, 0.5, 81), (0.5, 0.5, 79), (1, 0.5, 77), (1.5, 1, 76), (2.5, 1.5, 72)],
        [(0, 0.5, 72), (0.5, 0.5, 74), (1, 0.5, 76), (1.5, 1, 79), (2.5, 0.5, 76), (3, 1, 79)],
        [(0, 1.5, 74), (1.5, 0.5, 71), (2, 1, 74), (3, 1, 79)],
        [(0, 0.5, 76), (0.5, 0.5, 76), (1, 0.5, 72), (1.5, 1, 76), (2.5, 0.5, 79), (3, 1, 84)],
        [(0, 0.5, 84), (0.5, 0.5, 81), (1, 0.5, 77), (1.5, 1, 81), (2.5, 1.5, 77)],
        [(0, 0.5, 79), (0.5, 0.5, 81), (1, 0.5, 79), (1.5, 0.5, 76), (2, 1, 74), (3, 1, 71)],
        [(0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 76), (2, 2, 71)],
        [(0, 0.5, 72), (0.5, 0.5, 77), (1, 1, 81), (2, 0.5, 79), (2.5, 0.5, 77), (3, 1, 76)],
        [(0, 1, 74), (1, 1, 79), (2, 1, 83), (3, 1, 71)],
    ]
    for bar, name in enumerate(prog):
        b0 = bar * 4
        root, tones = CHORDS[name]
        # bouncing octave bass in eighths
        for k in range(8):
            m = root + (12 if k % 2 else 0)
            loop.add(b0 + k * 0.5, m_bass(m, loop.beat * 0.45), 0.42 if k % 2 == 0 else 0.3)
        # off-beat chord stabs
        for k in range(4):
            for m in tones:
                loop.add(b0 + k + 0.5, m_pluck(m + 12, 0.3, decay=0.09), 0.09)
        for (bt, du, m) in melody[bar]:
            loop.add(b0 + bt, m_lead(m, du * loop.beat + 0.2), 0.22)
            loop.add(b0 + bt, m_bell(m + 12, 0.25), 0.05)
        for k in range(4):
            loop.add(b0 + k, m_kick(), 0.45)
            loop.add(b0 + k + 0.5, m_hat(800 + bar * 4 + k), 0.1)
        loop.add(b0 + 1, m_clap(900 + bar), 0.16)
        loop.add(b0 + 3, m_clap(950 + bar), 0.16)
        if bar == 9:
            for k, m in enumerate((74, 77, 79, 83)):
                loop.add(b0 + 2 + k * 0.5, m_bell(m + 12, 0.3), 0.08)
    return loop.buf


MUSIC_TRACKS = {"lobby": lobby, "ingame": ingame}
MUSIC_PEAK = 0.35


def main():
    only = set(sys.argv[1:])
    unknown = only - set(EFFECTS) - set(MUSIC_TRACKS)
    if unknown:
        sys.exit("unknown sound: " + ", ".join(sorted(unknown)))
    for name, fn in EFFECTS.items():
        if only and name not in only:
            continue
        sig = fn()
        if name not in LOOPS:
            sig = fade_out(sig, 0.012)  # no click where a tail is cut
        sig = normalise(sig, PEAKS.get(name, EFFECT_PEAK))
        write_wav(os.path.join(SOUNDS, name + ".wav"), sig)
        print(f"{name}.wav  {len(sig) / SR:.2f} s")
    for name, fn in MUSIC_TRACKS.items():
        if only and name not in only:
            continue
        sig = normalise(fn(), MUSIC_PEAK)
        write_wav(os.path.join(MUSIC, name + ".wav"), sig, MSR)
        print(f"{name}.wav  {len(sig) / MSR:.2f} s (music)")


if __name__ == "__main__":
    main()
