#!/usr/bin/env python3
"""Expected values for draw_order_test.cpp, worked out from the written recipes
alone: the random generator, the galaxy density, the star sampling, the cell
generator of the star streamer, the generated planetary systems, the known
exoplanet systems and the looks' draw counts. Nothing here reads the program's
code, so a change in the order of the program's draws shows as a difference.

Run it from this folder to rewrite draw_order_expected.h:
    python3 draw_order_reference.py > draw_order_expected.h
"""
import math
import struct

M64 = (1 << 64) - 1
GAMMA = 0x9E3779B97F4A7C15


def finish(z):
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M64
    return z ^ (z >> 31)


def mix(z):
    return finish((z + GAMMA) & M64)


def rotl(v, r):
    v &= M64
    return ((v << r) | (v >> (64 - r))) & M64


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


class Gen:
    def __init__(self, state):
        self.s = state & M64

    def raw(self):
        self.s = (self.s + GAMMA) & M64
        return finish(self.s)

    def u(self):
        return (self.raw() >> 11) * 2.0 ** -53

    def skip(self, n):
        self.s = (self.s + n * GAMMA) & M64


# ---- Constants -----------------------------------------------------------------

G = 6.6743e-11
SOLAR_MASS = 1.98847e30
SOLAR_RADIUS = 6.957e8
SOLAR_LUMINOSITY = 3.828e26
AU = 149597870700.0
EARTH_MASS = 5.9722e24
EARTH_RADIUS = 6371000.0
JUPITER_MASS = 1.8982e27
JUPITER_RADIUS = 69911000.0
HOUR = 3600.0
DEG = math.pi / 180.0


# ---- Vectors ---------------------------------------------------------------------

def add(a, b): return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]
def sub(a, b): return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]
def scale(a, s): return [a[0] * s, a[1] * s, a[2] * s]
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def normalise(a):
    n = math.sqrt(dot(a, a))
    return [0.0, 0.0, 0.0] if n == 0.0 else scale(a, 1.0 / n)


def side_axis(n):
    return [1.0, 0.0, 0.0] if abs(n[0]) < 0.6 else [0.0, 1.0, 0.0]


def orthonormal_frame(p, v):
    n = scale(p, 1.0 / math.sqrt(dot(p, p))) if dot(p, p) > 0 else [0.0, 0.0, 0.0]
    u = sub(v, scale(n, dot(v, n)))
    if dot(u, u) < 1e-12:
        u = cross(n, side_axis(n))
        u = normalise(u) if dot(u, u) > 0 else [0.0, 0.0, 0.0]
    e1 = scale(u, 1.0 / math.sqrt(dot(u, u))) if dot(u, u) > 0 else [0.0, 0.0, 0.0]
    e3 = n
    e2 = cross(e3, e1)
    return [e1[0], e2[0], e3[0], e1[1], e2[1], e3[1], e1[2], e2[2], e3[2]]


# ---- Galaxy density ----------------------------------------------------------------

def smoothstep(e0, e1, v):
    t = min(max((v - e0) / (e1 - e0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def arm_strength(x, z):
    r = math.sqrt(x * x + z * z)
    phase = math.atan2(z, x) + 0.9 - 4.3314758742841555 * math.log(max(r, 1500.0) / 4000.0)
    main = (0.5 + 0.5 * math.cos(2 * phase)) ** 5
    second = 0.55 * (0.5 + 0.5 * math.cos(2 * phase + 1.9)) ** 8
    return max(main, second) * smoothstep(3500.0, 9000.0, r)


def galaxy_sample(x, y, z):
    r = math.sqrt(x * x + z * z)
    arm = arm_strength(x, z)
    disc = math.exp(-r / 9000.0) * math.exp(-abs(y) / (1000.0 * (1 + r / 30000.0)))
    cutoff = 1 - smoothstep(44000.0, 55000.0, r)
    u = x * 0.891568288195329 + z * 0.4528862853790683
    v = z * 0.891568288195329 - x * 0.4528862853790683
    bar = math.exp(-((u / 9000.0) ** 2 + (v / 2800.0) ** 2 + (y / 900.0) ** 2))
    bulge = math.exp(-math.sqrt(r * r + (1.7 * y) ** 2) / 2300.0)
    halo = math.exp(-math.sqrt(r * r + y * y) / 15000.0)
    density = 0.1 * (4 * bar + 10 * bulge + disc * (0.2 + 1.7 * arm) * cutoff + 0.0005 * halo)
    return density, arm


# ---- Star sampling -----------------------------------------------------------------

CLASS_FRACTIONS = [3e-05, 0.0013, 0.006, 0.029, 0.072, 0.115, 0.715, 0.055, 0.0065, 6e-05, 0.0003]


def main_sequence(m):
    if m < 0.43:
        lum = 0.23 * m ** 2.3
    elif m < 2:
        lum = m ** 4
    elif m < 55:
        lum = 1.4 * m ** 3.5
    else:
        lum = 32000 * m
    radius = m ** 0.8 if m < 1 else m ** 0.57
    temperature = 5772 * (lum / radius ** 2) ** 0.25
    return dict(mass=m, radius=radius, luminosity=lum, temperature=temperature, kind=0)


def power_law(u, lo, hi):
    a, b = lo ** -1.35, hi ** -1.35
    return (a - u * (a - b)) ** (-1 / 1.35)


def sample_star(g, cls):
    if cls <= 6:
        u1 = g.u()
        mass = [lambda: power_law(u1, 16, 60), lambda: power_law(u1, 2.1, 16), lambda: power_law(u1, 1.4, 2.1),
                lambda: 1.04 + 0.36 * u1, lambda: 0.8 + 0.24 * u1, lambda: 0.45 + 0.35 * u1,
                lambda: 0.08 * 5.625 ** u1][cls]()
        return main_sequence(mass)
    if cls == 7:
        u1, u2, u3 = g.u(), g.u(), g.u()
        radius = 0.008 + 0.007 * u1
        t = 4500 * (40000 / 4500) ** u2
        return dict(mass=0.5 + 0.6 * u3, radius=radius, luminosity=(t / 5772) ** 4 * radius ** 2, temperature=t, kind=3)
    if cls == 8:
        u1, u2, u3, u4 = g.u(), g.u(), g.u(), g.u()
        radius = 6 * (10 / 3) ** u2 if u1 < 0.9 else 20 * 4 ** u2
        t = 3400 + 1900 * u3
        return dict(mass=0.9 + 3.1 * u4, radius=radius, luminosity=(t / 5772) ** 4 * radius ** 2, temperature=t, kind=1)
    if cls == 10:
        u1, u2 = g.u(), g.u()
        mass = 5 * 6 ** u1
        return dict(mass=mass, radius=mass * 1.33486e-10 * 1.98847e30 / 8.987551787368176e16 / 6.957e8,
                    luminosity=0.02 * 12500 ** u2, temperature=9000.0, kind=4)
    u1, u2, u3 = g.u(), g.u(), g.u()
    lum = 10000 * 40 ** u2
    t = 3400 * (32000 / 3400) ** u1
    return dict(mass=9 + 31 * u3, radius=math.sqrt(lum) / (t / 5772) ** 2, luminosity=lum, temperature=t, kind=2)


# The luminous shares as the recipe gives them: counts 4000, 1231, 293 and
# 4000 of 4000 for the classes 0, 1, 8 and 9.
LUMINOUS_SHARES = [(0, 4000 * 3e-05 / 4000), (1, 1231 * 0.0013 / 4000), (8, 293 * 0.0065 / 4000),
                   (9, 4000 * 6e-05 / 4000)]
LUMINOUS_TOTAL = 0.0
for _, w in LUMINOUS_SHARES:
    LUMINOUS_TOTAL += w


# ---- The streamer's cells ------------------------------------------------------------

def cell_state(seed, salt, cell):
    h = (seed + 1) & M64
    for v in (salt, cell[0] & M64, rotl(cell[1] & M64, 21), rotl(cell[2] & M64, 42), 0x5BD1E995):
        h = mix(h) ^ v
    return mix(h)


def star_count(lam, g):
    if lam <= 0:
        return 0
    if lam > 40:
        u1 = max(g.u(), 1e-300)
        u2 = g.u()
        n = round(lam + math.sqrt(lam) * math.sqrt(-2 * math.log(u1)) * math.cos(2 * math.pi * u2))
        n = min(max(n, 0), 4294967295)
    else:
        limit, p, k = math.exp(-lam), 1.0, -1
        while True:
            p *= g.u()
            k += 1
            if not p > limit:
                break
        n = k
    return min(n, 60000)


def cell_stars(seed, layer, cell):
    """Every star drawn in a cell, kept or not, as (number, star or None)."""
    edge, salt = (5.0, 53664) if layer == 2 else (100.0, 46102)
    centre = [(c + 0.5) * edge for c in cell]
    density, arm = galaxy_sample(*centre)
    lam = density * edge ** 3
    if layer == 3:
        lam = lam * (LUMINOUS_TOTAL * 0.08)
    g = Gen(cell_state(seed, salt, cell))
    n = star_count(lam, g)
    weights = []
    for c, fraction in enumerate(CLASS_FRACTIONS):
        boost = 1 + 4 * arm if c in (0, 1, 9) else 1 + 1.5 * arm if c == 2 else 1.0
        weights.append(fraction * boost)
    total = 0.0
    for w in weights:
        total += w
    out = []
    for j in range(n):
        ux, uy, uz, uc = g.u(), g.u(), g.u(), g.u()
        if layer == 2:
            x, cls = uc * total, 6
            for c, w in enumerate(weights):
                if w > x:
                    cls = c
                    break
                x -= w
            star = sample_star(g, cls)
            if star['luminosity'] >= 300:
                out.append((j, None))
                continue
        else:
            x, cls = uc * LUMINOUS_TOTAL, LUMINOUS_SHARES[0][0]
            for c, w in LUMINOUS_SHARES:
                if w > x:
                    cls = c
                    break
                x -= w
            for _ in range(256):
                star = sample_star(g, cls)
                if star['luminosity'] >= 300:
                    break
            else:
                star = sample_star(g, 9)
        star['position'] = [(cell[0] + ux) * edge, (cell[1] + uy) * edge, (cell[2] + uz) * edge]
        out.append((j, star))
    return lam, out


# ---- Identities and names -----------------------------------------------------------

def seed_hash(kind, number=0, index=0, cell=(0, 0, 0), universe=0):
    if kind == 0:
        return mix(number ^ 0xCA7A1060)
    if kind == 1:
        return mix((index << 8) ^ 0x4EA157A2)
    salt = 53664 if kind == 2 else 46102
    h = mix(universe) ^ ((number << 20) | salt)
    h = mix(h) ^ (cell[0] & M64)
    h = mix(h) ^ rotl(cell[1] & M64, 21)
    h = mix(h) ^ rotl(cell[2] & M64, 42)
    return mix(h)


def near_star_name(number, cell, universe):
    h = mix(universe ^ 77) ^ (cell[0] & M64)
    h = mix(h) ^ rotl(cell[1] & M64, 21)
    h = mix(h) ^ rotl(cell[2] & M64, 42)
    return 'OVC %05d-%03d' % (mix(h) % 100000, number)


# Worked values of the identity recipe, as a check of this transcription.
assert seed_hash(0) == 0x71129F916BE576AA
assert seed_hash(1, index=1) == 0x18FC40527877EDE7
assert seed_hash(2, 0, cell=(0, 0, 0)) == 0x95986FDAADBD2F13
assert seed_hash(3, 1, cell=(1, -2, 3)) == 0xA47B18B02CCAB7A9
assert near_star_name(0, (0, 0, 0), 0) == 'OVC 19442-000'
assert near_star_name(3, (1, -2, 3), 0) == 'OVC 74705-003'


def system_generator(h):
    return Gen(mix(h ^ 0x5BD1E995))


# ---- Looks: only the draws they take, their seed and relief -------------------------------

def giant_look(g, surface):
    start = Gen(g.s)
    u = [None] + [start.u() for _ in range(5)]
    if surface == 8:
        g.skip(4 if u[3] >= 0.15 else 5)
    else:
        g.skip(3)
    return dict(seed=f32(100 * u[1]), relief=0.0)


def rocky_look(g, surface, radius, mass_earths):
    start = Gen(g.s)
    u = [None] + [start.u() for _ in range(7)]
    relief = min((0.6 + u[3]) * 0.0014 * radius, 25000.0)
    if surface == 5:
        relief /= 2
    if surface == 1:
        n = 6
    elif surface == 2:
        n = 7 if mass_earths > 0.2 else 6
    elif surface in (3, 4):
        n = (5 if u[5] >= 0.2 else 6) + (5 if surface == 3 else 4) + 2
    elif surface == 5:
        n = 5
    elif surface == 6:
        n = 4
    elif surface == 7:
        n = 5
    else:
        n = 3
    g.skip(n)
    return dict(seed=f32(100 * u[1]), relief=relief)


# ---- Bodies -------------------------------------------------------------------------

def body(name, parent, surface, radius, mass, pole, rotation, phase, temperature, look, orbit=None,
         locked=False, ring=None, note=''):
    return dict(name=name, parent=parent, surface=surface, radius=radius, mass=mass, pole=pole,
                rotation=rotation, phase=phase, temperature=temperature, look=look, orbit=orbit,
                locked=locked, ring=ring, note=note)


def star_body(name, star, pole, seed):
    rotation = 0.0 if star['kind'] == 4 else math.sqrt(max(star['radius'], 0.1)) * 2194560
    return body(name, -1, 10 if star['kind'] == 4 else 0, SOLAR_RADIUS * star['radius'],
                SOLAR_MASS * star['mass'], pole, rotation, 0.0, star['temperature'],
                dict(seed=seed, relief=0.0))


def tilted_pole(g, n, max_deg):
    u1, u2, u3 = g.u(), g.u(), g.u()
    theta = (60 + 50 * u2 if u1 < 0.06 else max_deg * u2) * DEG
    psi = 2 * math.pi * u3
    e1 = normalise(cross(n, side_axis(n)))
    e2 = cross(n, e1)
    return normalise(add(scale(n, math.cos(theta)), scale(add(scale(e1, math.cos(psi)), scale(e2, math.sin(psi))),
                                                          math.sin(theta))))


def orbit(a, e, inc, node, peri, mean, period, frame):
    return dict(a=a, e=e, inc=inc, node=node, peri=peri, mean=mean, period=period, frame=frame)


ROMAN = ['I', 'II', 'III', 'IV', 'V', 'VI', 'VII']


def procedural_system(star, name, h):
    g = system_generator(h)
    uz, uphi = g.u(), g.u()
    z, phi = 2 * uz - 1, 2 * math.pi * uphi
    rho = math.sqrt(max(1 - z * z, 0.0))
    pole = [rho * math.cos(phi), z, rho * math.sin(phi)]
    frame = orthonormal_frame(pole, normalise(cross(pole, side_axis(pole))))
    seed = f32(100 * g.u())
    bodies = [star_body(name, star, tilted_pole(g, pole, 10), seed)]
    m, r, lum, kind = star['mass'], star['radius'], star['luminosity'], star['kind']
    mu = G * SOLAR_MASS * m
    snow = 2.7 * AU * math.sqrt(lum)
    a_min = max(4 * SOLAR_RADIUS * r, 0.01 * AU * math.sqrt(lum))
    k_t = 278.6 * lum ** 0.25
    tidal = 0.08 * AU * m ** (1 / 3)
    if kind == 0:
        count = g.raw() % 7 if m > 3 else g.raw() % 10 + 1
    elif kind == 1:
        count = g.raw() % 7
    elif kind == 2:
        count = g.raw() % 5
    elif kind == 3:
        count = g.raw() & 3
    else:
        count = 0
    a = a_min * (1.2 + 4.8 * g.u())
    for i in range(count):
        hot = i == 0 and a < 0.1 * AU and g.u() < 0.12
        ut = g.u()
        t_eq = k_t / math.sqrt(a / AU)
        if a < snow and not hot:
            m_e = 0.03 * 300 ** ut
            if m_e < 0.08:
                surface = 5 if t_eq < 180 else 1
            elif t_eq > 1000:
                surface = 6
            elif t_eq > 420 and m_e > 0.5:
                surface = 7 if g.u() < 0.7 else 1
            elif t_eq > 420:
                surface = 1
            elif t_eq > 330:
                surface = 7 if g.u() >= 0.5 else 2
            elif t_eq > 235 and kind == 0 and 0.3 < m_e < 6:
                surface = 4 if g.u() >= 0.6 else 3
            elif t_eq > 235:
                surface = 2
            elif t_eq > 170:
                surface = 2 if g.u() < 0.6 else 5
            else:
                surface = 5 if g.u() < 0.6 else 1
            mass, radius = m_e * EARTH_MASS, m_e ** 0.27 * EARTH_RADIUS
        elif hot or ut < 0.55:
            u, u2 = g.u(), g.u()
            surface = 8
            mass = 0.1 * 120 ** u * JUPITER_MASS
            radius = (0.85 + 0.27 * u2) * JUPITER_RADIUS * (1.3 if t_eq > 1000 else 1.0)
        elif ut < 0.85:
            u, u2 = g.u(), g.u()
            surface = 9
            mass, radius = (9 + 16 * u) * EARTH_MASS, (3.4 + 0.9 * u2) * EARTH_RADIUS
        else:
            m_e = 0.01 + 0.49 * g.u()
            surface = 5
            mass, radius = m_e * EARTH_MASS, m_e ** 0.27 * EARTH_RADIUS
        e = 0.35 * g.u() ** 3
        inc = 4 * DEG * g.u()
        node, peri, mean = 2 * math.pi * g.u(), 2 * math.pi * g.u(), 2 * math.pi * g.u()
        period = 2 * math.pi * math.sqrt(a ** 3 / (G * mass + mu))
        giant = surface in (8, 9)
        if a < tidal:
            rotation = period
        elif giant:
            rotation = (8 + 10 * g.u()) * HOUR
        else:
            rotation = (8 + 72 * g.u()) * HOUR
            if g.u() < 0.1:
                rotation = -rotation
        look = giant_look(g, surface) if giant else rocky_look(g, surface, radius, mass / EARTH_MASS)
        ring = None
        if giant:
            q = g.u()
            if q < (0.35 if surface == 8 else 0.3):
                inner, outer, opacity = radius * (1.2 + 0.4 * g.u()), radius * (1.8 + 0.8 * g.u()), 0.2 + 0.7 * g.u()
                g.skip(3)  # the colour's hue, saturation and value
                ring = dict(inner=inner, outer=outer, opacity=f32(opacity))
        spin_pole = tilted_pole(g, pole, 30)
        phase = 2 * math.pi * g.u()
        planet_name = name + ' ' + chr(ord('b') + i)
        planet_index = len(bodies)
        bodies.append(body(planet_name, 0, surface, radius, mass, spin_pole, rotation, phase, t_eq, look,
                           orbit(a, e, inc, node, peri, mean, period, frame), ring=ring))
        # Moons.
        if surface == 8:
            moons = g.raw() % 7 + 1
        elif surface == 9:
            moons = g.raw() % 6
        elif mass > 1.79166e24:
            moons = (g.raw() & 1) + 1 if g.u() < 0.35 else 0
        else:
            moons = 0
        d_max = 0.45 * a * (1 - e) * (mass / (3 * SOLAR_MASS * m)) ** (1 / 3)
        d = radius * (3 + 5 * g.u())
        moon_frame = orthonormal_frame(spin_pole, [1.0, 0.0, 0.0])
        j = 0
        while j < moons and d <= d_max:
            u = g.u()
            moon_mass = 0.0005 * 60 ** u * EARTH_MASS if giant else (0.002 + 0.028 * u) * mass
            moon_radius = (moon_mass / EARTH_MASS) ** 0.3 * EARTH_RADIUS
            u = g.u()
            if t_eq < 200:
                moon_surface = 5 if u < 0.6 else 1
            else:
                moon_surface = 2 if u < 0.15 else 1
            me = 0.1 * g.u() ** 3
            mi = 3 * DEG * g.u()
            mn, mp, mm = 2 * math.pi * g.u(), 2 * math.pi * g.u(), 2 * math.pi * g.u()
            moon_period = 2 * math.pi * math.sqrt(d ** 3 / (G * (mass + moon_mass)))
            moon_look = rocky_look(g, moon_surface, moon_radius, moon_mass / EARTH_MASS)
            bodies.append(body(planet_name + ' ' + ROMAN[j], planet_index, moon_surface, moon_radius, moon_mass,
                               spin_pole, moon_period, 0.0, t_eq, moon_look,
                               orbit(d, me, mi, mn, mp, mm, moon_period, moon_frame)))
            d *= 1.5 + 0.9 * g.u()
            j += 1
        a *= 1.4 + 0.7 * g.u()
    return bodies


def known_system(star, name, h, host_mass, host_radius, planets):
    g = system_generator(h)
    t = normalise(sub(star['position'], [0.0, 65.0, 26000.0]))
    e1 = normalise(cross(t, side_axis(t)))
    e2 = cross(t, e1)
    u1, u2 = g.u(), g.u()
    v = normalise(add(scale(e1, 2 * u1 - 1), scale(e2, 2 * u2 - 1)))
    m = host_mass if host_mass is not None else star['mass']
    r = host_radius if host_radius is not None else star['radius']
    root = dict(star, mass=m, radius=r)
    seed = f32(100 * g.u())
    bodies = [star_body(name, root, normalise(cross(v, t)), seed)]
    mu = max(m, 0.05) * SOLAR_MASS * G
    i0 = 30 + 55 * g.u()
    k_t = 278.6 * max(star['luminosity'], 1e-6) ** 0.25
    tidal = 0.1 * AU * m ** (1 / 3)
    catalogue_bodies = []
    for j, p in enumerate(planets):
        if p.get('a') is None and p.get('p') is None:
            catalogue_bodies.append(None)
            continue
        a = p['a'] * AU if p.get('a') is not None else (mu * (p['p'] * 86400 / (2 * math.pi)) ** 2) ** (1 / 3)
        if p.get('m') is not None:
            m_e = p['m'] * JUPITER_MASS / EARTH_MASS
            if p.get('r') is not None:
                r_e = p['r'] * JUPITER_RADIUS / EARTH_RADIUS
            elif m_e < 2:
                r_e = m_e ** 0.279
            elif m_e < 130:
                r_e = 0.80811 * m_e ** 0.589
            else:
                r_e = 13.44 if p.get('t') is not None and p['t'] > 1000 else 11.2
        elif p.get('r') is not None:
            r_e = p['r'] * JUPITER_RADIUS / EARTH_RADIUS
            if r_e < 1.23:
                m_e = r_e ** 3.584229390681003
            elif r_e < 11:
                m_e = (r_e / 0.80811) ** 1.697792869269949
            else:
                m_e = 318.0
        else:
            r_e, m_e = 1.0, 1.0
        t_eq = p['t'] if p.get('t') is not None else k_t / math.sqrt(a / AU)
        if r_e > 6 or m_e > 50:
            surface = 8
        elif r_e > 1.9 or m_e > 10:
            surface = 9
        elif t_eq > 1000:
            surface = 6
        elif t_eq > 420:
            surface = 7 if m_e > 0.5 else 1
        elif t_eq > 320:
            surface = 2
        elif t_eq > 200:
            surface = 4 if r_e < 1.6 else 2
        else:
            surface = 5 if m_e >= 0.1 else 1
        e = min(max(p.get('e') or 0.0, 0.0), 0.95)
        u = g.u()
        inc = p['i'] if p.get('i') is not None else i0 + 3 * u - 1.5
        n = normalise(add(scale(v, math.sin(inc * DEG)), scale(t, math.cos(inc * DEG))))
        minus_t = scale(t, -1.0)
        ref = sub(minus_t, scale(n, dot(minus_t, n)))
        if dot(ref, ref) <= 1e-12:
            ref = v
        frame = orthonormal_frame(n, ref)
        period = p['p'] * 86400 if p.get('p') is not None else 2 * math.pi * math.sqrt(a ** 3 / mu)
        if p.get('p') is not None and p.get('tt') is not None:
            peri = 0.0
            mean = math.fmod((p['tt'] - 2451545) * 86400 * (-2 * math.pi) / period, 2 * math.pi)
            if mean < 0:
                mean += 2 * math.pi
        else:
            u = g.u()
            peri = p['w'] * DEG if p.get('w') is not None else 2 * math.pi * u
            mean = 2 * math.pi * g.u()
        giant = surface in (8, 9)
        if a < tidal:
            rotation, locked = period, True
        else:
            locked = False
            rotation = ((8 + 10 * g.u()) if giant else (10 + 50 * g.u())) * HOUR
        look = giant_look(g, surface) if giant else rocky_look(g, surface, r_e * EARTH_RADIUS, m_e)
        phase = 2 * math.pi * g.u()
        note = 'Real exoplanet'
        if p.get('y') is not None:
            note += ', discovered %d' % p['y']
        if p.get('method'):
            note += ' (%s)' % p['method']
        if p.get('r') is None and 'radial' in (p.get('method') or '').lower():
            note += ' - mass is a minimum'
        note += '; surface imagined'
        planet_name = p.get('name') or name + ' ' + chr(ord('b') + min(j, 8))
        catalogue_bodies.append(len(bodies))
        bodies.append(body(planet_name, 0, surface, r_e * EARTH_RADIUS, m_e * EARTH_MASS, n, rotation, phase, t_eq,
                           look, orbit(a, e, 0.0, 0.0, peri, mean, period, frame), locked=locked, note=note))
    return bodies


# ---- The cases the test pins ---------------------------------------------------------------

def cpp_double(x):
    return repr(float(x))


def cpp_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


SUN = (0.0, 65.0, 26000.0)
BULGE = (1532.5, 2.5, 1002.5)  # the centre of near cell (306, 0, 200)

# Cells near the Sun (counts by Knuth's method, a few stars each), in the
# bulge (counts by the normal approximation, with a star too luminous for the
# near layer dropped in the middle) and of the luminous layer, at two universe
# seeds; each with the camera whose batch holds all of the cell's stars.
CELL_CASES = [
    (0, 2, (-2, 13, 5201), SUN), (0, 2, (0, 12, 5199), SUN), (0, 2, (1, 12, 5201), SUN),
    (0, 2, (306, 0, 200), BULGE), (0, 3, (20, 0, 12), BULGE),
    (7, 2, (-2, 13, 5202), SUN), (7, 2, (-1, 13, 5198), SUN), (7, 2, (0, 13, 5201), SUN),
    (7, 2, (335, 0, 200), (1677.5, 2.5, 1002.5)), (7, 3, (20, 0, 12), BULGE),
]


def emit_cells(out):
    out.append('// Per cell: the universe seed, the layer (ObjectId kind), the cell, a camera')
    out.append('// whose batch holds all its stars, the number of stars drawn and kept, the')
    out.append('// first kept stars and those around a dropped one, and the dropped numbers.')
    out.append('struct ExpectedCellStar {')
    out.append('  uint16_t number;')
    out.append('  std::array<double, 3> position;  // light-years')
    out.append('  double mass, radius, luminosity, temperature;')
    out.append('  int kind;')
    out.append('};')
    out.append('struct ExpectedCell {')
    out.append('  uint64_t universe;')
    out.append('  int layer;')
    out.append('  std::array<int32_t, 3> cell;')
    out.append('  std::array<double, 3> camera;')
    out.append('  uint32_t drawn, kept;')
    out.append('  std::vector<ExpectedCellStar> stars;')
    out.append('  std::vector<uint16_t> dropped;')
    out.append('};')
    out.append('inline const std::vector<ExpectedCell> EXPECTED_CELLS = {')
    for universe, layer, cell, camera in CELL_CASES:
        lam, stars = cell_stars(universe, layer, cell)
        dropped = [j for j, st in stars if st is None]
        listed = set(range(4)) | {j + d for j in dropped for d in (-1, 1)}
        kept = [(j, st) for j, st in stars if st is not None]
        out.append('    {%d, %d, {%d, %d, %d}, {%s, %s, %s}, %d, %d, {  // %.6g stars expected' %
                   (universe, layer, *cell, *map(cpp_double, camera), len(stars), len(kept), lam))
        for j, st in kept:
            if j not in listed:
                continue
            out.append('        {%d, {%s, %s, %s}, %s, %s, %s, %s, %d},' %
                       (j, *map(cpp_double, st['position']), cpp_double(st['mass']), cpp_double(st['radius']),
                        cpp_double(st['luminosity']), cpp_double(st['temperature']), st['kind']))
        out.append('     }, {%s}},' % ', '.join(map(str, dropped)))
    out.append('};')


def emit_bodies(out, symbol, bodies):
    out.append('inline const std::vector<ExpectedBody> %s = {' % symbol)
    for b in bodies:
        o = b['orbit']
        orbit_text = ('true, {%s}' % ', '.join(cpp_double(o[k]) for k in ('a', 'e', 'inc', 'node', 'peri', 'mean', 'period'))
                      + ', {%s}' % ', '.join(cpp_double(x) for x in o['frame'])) if o else 'false, {}, {}'
        ring = b['ring']
        ring_text = ('true, %s, %s, %s' % (cpp_double(ring['inner']), cpp_double(ring['outer']),
                                           cpp_double(ring['opacity']))) if ring else 'false, 0, 0, 0'
        out.append('    {%s, %d, %d, %s, %s, %s, {%s}, %s, %s, %s, %s, %s, %s, %s, %s},' % (
            cpp_string(b['name']), b['parent'], b['surface'], cpp_string(b['note']), cpp_double(b['radius']),
            cpp_double(b['mass']), ', '.join(map(cpp_double, b['pole'])), cpp_double(b['rotation']),
            cpp_double(b['phase']), cpp_double(b['temperature']), 'true' if b['locked'] else 'false',
            cpp_double(b['look']['seed']), cpp_double(b['look']['relief']), orbit_text, ring_text))
    out.append('};')


# A near-layer star of the reference universe whose generated system has a
# ringed giant with moons, a rocky planet with moons and a retrograde spin.
PROCEDURAL_STAR = dict(number=36, cell=(1, -2, 3), universe=0, mass=1.1, radius=1.05, luminosity=1.3,
                       temperature=5900.0, kind=0)

# A catalogue host with five list entries: measured values including an
# argument of periapsis, an entry without distance or period, a transit
# time, a period alone, and a close named planet.
KNOWN_STAR = dict(index=7, position=[-12.5, 70.25, 26040.0], mass=0.9, radius=0.95, luminosity=0.7,
                  temperature=5300.0, kind=0)
KNOWN_HOST = dict(mass=0.92, radius=None)
KNOWN_PLANETS = [
    dict(a=1.2, e=0.3, i=85.0, w=120.0, m=2.5, t=260.0, y=2001, method='Radial Velocity'),
    dict(m=0.5, y=2010, method='Imaging'),
    dict(p=3.5, tt=2455000.25, r=1.1, method='Transit'),
    dict(p=400.0),
    dict(a=0.02, name='Close One', r=0.1, e=1.5),
]


def procedural_case():
    s = PROCEDURAL_STAR
    h = seed_hash(2, s['number'], cell=s['cell'], universe=s['universe'])
    return near_star_name(s['number'], s['cell'], s['universe']), procedural_system(s, near_star_name(
        s['number'], s['cell'], s['universe']), h)


def main():
    out = ['// Written by draw_order_reference.py from the recipes alone; do not edit.',
           '#pragma once', '#include <array>', '#include <cstdint>', '#include <vector>', '',
           'namespace orvessa::test {', '']
    emit_cells(out)
    out.append('')
    out.append('struct ExpectedBody {')
    out.append('  const char* name;')
    out.append('  int parent;  // -1 for the root')
    out.append('  int surface;')
    out.append('  const char* note;')
    out.append('  double radius_m, mass_kg;')
    out.append('  std::array<double, 3> pole;')
    out.append('  double rotation_period_s, rotation_phase_rad, temperature_k;')
    out.append('  bool tidally_locked;')
    out.append('  double look_seed, relief_m;')
    out.append('  bool has_orbit;')
    out.append('  std::array<double, 7> orbit;  // a, e, inclination, node, periapsis, mean anomaly, period')
    out.append('  std::array<double, 9> frame;  // rows')
    out.append('  bool has_ring;')
    out.append('  double ring_inner_m, ring_outer_m, ring_opacity;')
    out.append('};')
    out.append('')
    name, bodies = procedural_case()
    s = PROCEDURAL_STAR
    out.append('// %s: kind 2, number %d, cell (%d, %d, %d), universe %d.' % (name, s['number'], *s['cell'], s['universe']))
    emit_bodies(out, 'EXPECTED_PROCEDURAL_SYSTEM', bodies)
    out.append('')
    k = KNOWN_STAR
    known = known_system(k, 'Star %d' % k['index'], seed_hash(1, index=k['index']), KNOWN_HOST['mass'],
                         KNOWN_HOST['radius'], KNOWN_PLANETS)
    out.append('// Catalogue star %d with its known planets, no star catalogue loaded.' % k['index'])
    emit_bodies(out, 'EXPECTED_KNOWN_SYSTEM', known)
    out.append('')
    out.append('}  // namespace orvessa::test')
    print('\n'.join(out))


if __name__ == '__main__':
    main()
