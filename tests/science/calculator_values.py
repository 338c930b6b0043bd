#!/usr/bin/env python3
"""Expected values of the calculator tests, worked out apart from the program.

The physics is written from textbook formulas (not from the program's
arithmetic): Kepler's third law, vis-viva, the Planck law with h, c and k, the
blackbody photon gas, the FLRW integrals by mpmath quadrature, Kepler's
equation by bisection, the IAU 2015 nominal mass parameters. Run it with
python3 (mpmath needed); the tests hold the printed values.
"""
import math

import mpmath as mp

mp.mp.dps = 30

# IAU 2015 Resolution B3 nominal mass parameters, m^3 s^-2.
GM_SUN, GM_EARTH, GM_JUPITER = 1.3271244e20, 3.986004e14, 1.2668653e17
AU = 149597870700.0
C = 299792458.0
DAY = 86400.0
JULIAN_YEAR = 365.25 * DAY
H, K_B = 6.62607015e-34, 1.380649e-23  # exact SI
G = 6.6743e-11
MPC = 3.085677581491367e22
GYR = 1e9 * JULIAN_YEAR


def show(name, *values):
    print(name, " ".join(repr(float(v)) for v in values))


def orbits():
    mu = GM_SUN
    a, e = AU, 0.0167
    period = 2 * math.pi * math.sqrt(a**3 / mu)
    q, big_q = a * (1 - e), a * (1 + e)
    vis = lambda r: math.sqrt(mu * (2 / r - 1 / a)) / 1000
    show("kepler_orbit", period / DAY, period / JULIAN_YEAR, q / AU, big_q / AU, vis(q), vis(big_q), 360 / (period / DAY))
    n = 365.256 * DAY / (2 * math.pi)
    ai = (n * n * mu) ** (1 / 3)
    show("kepler_inverse", ai / AU, ai / 1000, math.sqrt(mu / ai) / 1000)
    show("vis_viva", vis(AU), math.sqrt(mu / AU) / 1000, math.sqrt(2 * mu / AU) / 1000, -mu / (2 * AU))
    r1, r2 = AU, 1.524 * AU
    at = (r1 + r2) / 2
    dv1 = math.sqrt(mu / r1) * (math.sqrt(2 * r2 / (r1 + r2)) - 1)
    dv2 = math.sqrt(mu / r2) * (1 - math.sqrt(2 * r1 / (r1 + r2)))
    show("hohmann", dv1 / 1000, dv2 / 1000, (dv1 + dv2) / 1000, math.pi * math.sqrt(at**3 / mu) / DAY, at / AU)
    ratio = GM_EARTH / GM_SUN
    d = (1 - 0.0167) * AU
    show("hill_sphere", d * (ratio / 3) ** (1 / 3) / 1000, d * (ratio / 3) ** (1 / 3) / AU, ratio)
    r = 6371000.0
    g = GM_EARTH / r**2
    show("planet_physics", g, g / 9.80665, 5.9722e24 / (4 / 3 * math.pi * r**3), math.sqrt(2 * GM_EARTH / r) / 1000,
         GM_EARTH, GM_EARTH / r)
    rs = 2 * GM_SUN / C**2
    hbar = H / (2 * math.pi)
    hawking = hbar * C**3 / (8 * math.pi * GM_SUN * K_B)
    show("schwarzschild", rs / 1000, 1.5 * rs / 1000, 3 * rs / 1000, rs / C, hawking)
    # Kinetic energy per rest mass at beta 1e-8: (gamma - 1) c^2 in 30 digits.
    beta = mp.mpf("1e-8")
    show("coast_energy_beta_1e-8", (1 / mp.sqrt(1 - beta**2) - 1) * mp.mpf(C) ** 2)


def kepler_true_anomaly(m, e):
    lo, hi = 0.0, 2 * math.pi
    for _ in range(200):  # bisection on E - e sin E = M, monotonic in E
        mid = (lo + hi) / 2
        if mid - e * math.sin(mid) < m:
            lo = mid
        else:
            hi = mid
    big_e = (lo + hi) / 2
    return 2 * math.atan2(math.sqrt(1 + e) * math.sin(big_e / 2), math.sqrt(1 - e) * math.cos(big_e / 2))


def radial_velocity():
    # Star 1 Sun mass, companion 1 Jupiter mass, P 4332.59 d, e 0.3, i 60, omega 90.
    p, e, incl, omega = 4332.59 * DAY, 0.3, math.radians(60), math.radians(90)
    mu = GM_SUN + GM_JUPITER
    a = (mu * (p / (2 * math.pi)) ** 2) ** (1 / 3)
    k = (2 * math.pi / p) ** (1 / 3) * GM_JUPITER * math.sin(incl) / mu ** (2 / 3) / math.sqrt(1 - e * e)
    show("radial_velocity_defaults_rows", *(lambda a0, k0: (k0, a0 / AU, GM_JUPITER / mu * a0 / 1000, GM_JUPITER / GM_SUN))(
        (mu * (4332.59 * DAY / (2 * math.pi)) ** 2) ** (1 / 3),
        (2 * math.pi / (4332.59 * DAY)) ** (1 / 3) * GM_JUPITER / mu ** (2 / 3) / math.sqrt(1 - 0.0489**2)))
    pts = []
    for j in (0, 30, 60, 120, 200):
        nu = kepler_true_anomaly(2 * math.pi * j / 240, e)
        pts.append(k * (math.cos(nu + omega) + e * math.cos(omega)))
    show("rv_e0.3_i60_w90 K and points 0 30 60 120 200", k, *pts)


def planck():
    # B_lambda normalised at the Wien peak b / T; the curve in units of the
    # peak wavelength does not depend on T.
    b = 0.002897771955
    t = 5772.0

    def bl(lam):
        return 1 / (lam**5 * mp.expm1(H * C / (lam * K_B * t)))

    peak = b / t
    vals = []
    for i in (0, 60, 180, 240):
        lam = peak * mp.e ** (i * mp.log(400) / 240 - mp.log(20))
        vals.append(bl(lam) / bl(peak))
    show("planck points 0 60 180 240", *vals)


def cmb():
    t = 2.7255 * 1101
    zeta3 = 1.2020569031595942
    hbar = H / (2 * math.pi)
    n = 2 * zeta3 / math.pi**2 * (K_B * t / (hbar * C)) ** 3 / 1e6  # per cm^3
    sigma = 2 * math.pi**5 * K_B**4 / (15 * H**3 * C**2)
    u = 4 * sigma / C * t**4
    show("cmb", t, 1 / 1101, n, u, 0.002897771955 / t * 1e6)


def density():
    h0, om, ob, ol, orad = 67.4, 0.315, 0.0493, 0.684908, 9.2e-05
    hz = h0 * 1000 / MPC
    rho = 3 * hz**2 / (8 * math.pi * G)
    show("density_budget", rho, rho * om, rho * ob, rho * (om - ob), rho * ol, rho * orad, rho * ob / 1.67262192595e-27)
    show("hubble_law 50 Mpc", h0 * 50, h0 * 50 / (C / 1000), MPC / (h0 * 1000) / GYR, C / 1000 / h0)


def flrw():
    h0, om, ol, orad = mp.mpf("67.4"), mp.mpf("0.315"), mp.mpf("0.684908"), mp.mpf("9.2e-05")
    # Flat: Omega_k is zero up to the rounding of the decimal inputs.
    e_of = lambda a: mp.sqrt(om / a**3 + orad / a**4 + ol)
    dh = mp.mpf(C) / 1000 / h0
    th = MPC / (h0 * 1000) / GYR
    z = 1
    ae = mp.mpf(1) / (1 + z)
    chi = mp.quad(lambda a: 1 / (a * a * e_of(a)), [ae, 1])
    dc = chi * dh
    da, dl = dc * ae, dc / ae
    lookback = mp.quad(lambda a: 1 / (a * e_of(a)), [ae, 1]) * th
    age_at = mp.quad(lambda a: 1 / (a * e_of(a)), [0, ae]) * th
    age_now = mp.quad(lambda a: 1 / (a * e_of(a)), [0, 1]) * th
    hz = h0 * e_of(ae)
    scale = 1000 * da * mp.pi / (180 * 3600)
    volume = 4 * mp.pi / 3 * dc**3 / 1e9  # flat: full-sky comoving volume, Gpc^3
    show("flrw z=1 rows", dc, dc, da, dl, lookback, age_at, age_now, hz, ae, scale, volume, 2.7255 * 2, 0,
         5 * mp.log10(dl) + 25)
    show("angular_scale 1 arcsec z=1 proper comoving", scale, 2 * scale)


orbits()
radial_velocity()
planck()
cmb()
density()
flrw()


def observing():
    rad, deg = math.radians, math.degrees
    # Galactic coordinates from the north Galactic pole (192.85948, 27.12825)
    # and the longitude of the north celestial pole, 122.93192 (Hipparcos).
    ra, dec = rad(100.0), rad(10.0)
    ag, dg, lncp = rad(192.85948), rad(27.12825), 122.93192
    b = math.asin(math.sin(dec) * math.sin(dg) + math.cos(dec) * math.cos(dg) * math.cos(ra - ag))
    l = lncp - deg(math.atan2(math.cos(dec) * math.sin(ra - ag),
                               math.sin(dec) * math.cos(dg) - math.cos(dec) * math.sin(dg) * math.cos(ra - ag)))
    show("galactic 100 10", l % 360, deg(b))
    # Ecliptic from tan(lambda) = (sin a cos e + tan d sin e) / cos a, e = 84381.406".
    eps = rad(84381.406 / 3600)
    ra, dec = rad(200.0), rad(-30.0)
    lam = math.atan2(math.sin(ra) * math.cos(eps) + math.tan(dec) * math.sin(eps), math.cos(ra))
    beta = math.asin(math.sin(dec) * math.cos(eps) - math.cos(dec) * math.sin(eps) * math.sin(ra))
    show("ecliptic 200 -30", deg(lam) % 360, deg(beta))
    # Sky position by rotating the hour-angle frame into east-north-up.
    jd, lat, lon = 2451545.6, rad(59.3293), 18.0686
    d = jd - 2451545.0
    t = d / 36525
    gmst = (280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t**3 / 38710000) % 360
    ha = rad((gmst + lon - 101.287155) % 360)
    dec = rad(-16.716116)
    x, y, z = math.cos(dec) * math.cos(ha), -math.cos(dec) * math.sin(ha), math.sin(dec)  # y toward east
    north = -x * math.sin(lat) + z * math.cos(lat)
    up = x * math.cos(lat) + z * math.sin(lat)
    show("altaz jd 2451545.6 alt az", deg(math.asin(up)), deg(math.atan2(y, north)) % 360)
    # Kasten and Young (1989) at 0.5 and 10 degrees; sec z for contrast.
    ky = lambda h: 1 / (math.sin(rad(h)) + 0.50572 * (h + 6.07995) ** -1.6364)
    show("air mass 0.5 10 and sec z at 0.5", ky(0.5), ky(10), 1 / math.sin(rad(0.5)))
    # 2024-03-20 12:00 UTC is JD 2460390.0.
    show("julian 2024-03-20.5 offset epoch", 86400 * (2460390.0 - 2451545), 2000 + (2460390.0 - 2451545) / 365.25)


observing()
