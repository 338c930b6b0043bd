// One face of the galaxy cube: each texel is a ray march from the camera
// through a volumetric model of the Milky Way (stars, dust, glowing gas),
// then the distant galaxies dimmed by the dust in front of them. The renderer
// draws a face a band of rows at a time.
//
// Sections: face uniform and constants; the galaxy model; the ray march;
// distant galaxies; entry points.
//
// The star term of galaxy_structure is the stellar density of the star
// streamer's model (astro/galaxy_model.h: galaxy_sample and arm_strength)
// without its halo term, with the same constants; only the noise warp of the
// arm phase is this side's own. Change a constant on both sides at once, or
// resolved stars stop lying on the arms the sky shows.
//
// Frame: galactocentric light-years, the disc in the x-z plane, y up.

struct Face {
  right: vec4<f32>,
  up: vec4<f32>,
  fwd: vec4<f32>,
  cam: vec4<f32>,
  params: vec4<f32>,
};

@group(0) @binding(0) var<uniform> face: Face;

const ARM_PITCH: f32 = 0.226893;
const ARM_PHASE0: f32 = 0.9;
const BAR_ANGLE: f32 = 0.47;
const GAL_R: f32 = 52000.0;

// ---- The galaxy model ----------------------------------------------------------

// Spiral-arm strength and dust-lane strength at the plane position (x, z),
// with `warp` radians added to the arm phase.
fn arm_strength(x: f32, z: f32, warp: f32) -> vec2<f32> {
  let r = sqrt(x * x + z * z);
  let theta = atan2(z, x);
  let k = 1.0 / tan(ARM_PITCH);
  // Inside 1500 ly the winding is held: the arms have faded out there.
  let phase = theta - log(max(r, 1500.0) / 4000.0) * k + ARM_PHASE0 + warp;
  let a2 = pow(0.5 + 0.5 * cos(2.0 * phase), 5.0);
  let a4 = 0.55 * pow(0.5 + 0.5 * cos(2.0 * phase + 1.9), 8.0);
  let m = smoothstep(3500.0, 9000.0, r);
  // Dust lanes run along the inner (concave) edge of each arm.
  let d2 = pow(0.5 + 0.5 * cos(2.0 * phase - 0.35), 14.0);
  let d4 = 0.6 * pow(0.5 + 0.5 * cos(2.0 * phase + 1.9 - 0.35), 18.0);
  return vec2<f32>(max(a2, a4) * m, max(d2, d4) * m);
}

struct GS {
  stars: f32,
  arm: f32,
  bulge: f32,
  dust: f32,
  hii: f32,
};

fn galaxy_structure(p: vec3<f32>, detail: bool) -> GS {
  let r = sqrt(p.x * p.x + p.z * p.z);
  let flare = 1.0 + r / 30000.0;
  let disk = exp(-r / 9000.0) * exp(-abs(p.y) / (1000.0 * flare));
  var warp = 0.0;
  if (detail) {
    warp = gnoise(p * 0.00022) * 0.35;
  }
  let arms = arm_strength(p.x, p.z, warp);
  let arm = arms.x;
  let lane = arms.y;
  let cb = cos(BAR_ANGLE);
  let sb = sin(BAR_ANGLE);
  let xb = p.x * cb + p.z * sb;
  let zb = -p.x * sb + p.z * cb;
  let bx = xb / 9000.0;
  let bz = zb / 2800.0;
  let by = p.y / 900.0;
  let bar = exp(-(bx * bx + bz * bz + by * by));
  let bulge = exp(-sqrt(r * r + (1.7 * p.y) * (1.7 * p.y)) / 2300.0);
  let cutoff = 1.0 - smoothstep(GAL_R - 8000.0, GAL_R + 3000.0, r);

  var s: GS;
  s.stars = 0.1 * (disk * (0.2 + 1.7 * arm) * cutoff + 10.0 * bulge + 4.0 * bar);
  s.arm = arm;
  s.bulge = clamp(10.0 * bulge + 4.0 * bar, 0.0, 1.0);
  // Dust: a thin layer concentrated in the lanes, and a small central knot.
  let dz = p.y / (330.0 * flare);
  var dust = exp(-r / 16000.0) * exp(-dz * dz) * (0.15 + 1.2 * lane + 0.4 * arm) * cutoff;
  dust = dust * smoothstep(1800.0, 5000.0, r) + 0.15 * exp(-r / 1500.0) * exp(-4.0 * dz * dz);
  s.hii = 0.0;
  if (detail && dust > 0.002) {
    let n = fbm(p * 0.0022, 4) * 0.5 + 0.5;
    let nf = vfbm(p * 0.011, 3);
    dust = dust * smoothstep(0.25, 0.75, n) * (0.4 + 1.2 * nf);
    let hn = vfbm(p * 0.006 + vec3<f32>(31.0, 31.0, 31.0), 3);
    s.hii = smoothstep(0.7, 0.86, hn) * arm * arm * exp(-2.0 * dz * dz) * smoothstep(4000.0, 9000.0, r);
  }
  s.dust = dust;
  return s;
}

// ---- The ray march -------------------------------------------------------------

// Where a ray runs inside the bounding volume, a sphere of GAL_R + 6000 ly cut
// by the slab |y| < 9000 ly: (t0, t1), or (1, -1) for a miss.
fn slab(ro: vec3<f32>, rd: vec3<f32>) -> vec2<f32> {
  let s = ray_sphere(ro, rd, GAL_R + 6000.0);
  if (s.y < 0.0) {
    return vec2<f32>(1.0, -1.0);
  }
  var t0 = max(s.x, 0.0);
  var t1 = s.y;
  if (abs(rd.y) > 1e-6) {
    let ta = (9000.0 - ro.y) / rd.y;
    let tb = (-9000.0 - ro.y) / rd.y;
    t0 = max(t0, min(ta, tb));
    t1 = min(t1, max(ta, tb));
  } else if (abs(ro.y) > 9000.0) {
    return vec2<f32>(1.0, -1.0);
  }
  return vec2<f32>(t0, t1);
}

const EXTINCTION: vec3<f32> = vec3<f32>(0.78, 0.92, 1.12);

// Farther than any ray runs: a march to the end of the ray.
const RAY_END: f32 = 3.0e38;

// What a stretch of the ray march gathers: light, and the transmittance left
// at its end.
struct March {
  col: vec3<f32>,
  trans: vec3<f32>,
};

// The ray march over the stretch of the ray from t_from to t_to (light-years;
// 0 and RAY_END: the whole ray), entered with transmittance trans_in. It
// takes the samples of the whole march that fall in the stretch, the first
// of them covering the step from t_from, and where the stretch ends before
// the ray one more at t_to, so that two stretches that meet there march the
// ray whole.
fn march_stretch(ro: vec3<f32>, rd: vec3<f32>, jitter: f32, t_from: f32, t_to: f32, trans_in: vec3<f32>) -> March {
  var m: March;
  m.col = vec3<f32>(0.0);
  m.trans = trans_in;
  let span = slab(ro, rd);
  if (span.y <= span.x) {
    return m;
  }
  let r_start = face.cam.w;
  let steps = i32(face.params.z);
  let t_min = max(span.x, 2.0);
  let t_max = span.y;
  if (t_max <= t_min) {
    return m;
  }
  let ratio = t_max / t_min;
  var col = vec3<f32>(0.0);
  var trans = trans_in;
  var t_prev = max(t_min, t_from);
  if (t_to <= t_prev || max(trans.r, max(trans.g, trans.b)) < 0.002) {
    return m;
  }
  // Samples before the stretch are skipped; this starts at or just before
  // the first in it.
  var first = 0;
  if (t_from > t_min) {
    first = max(i32(floor(log(t_from / t_min) / log(ratio) * f32(steps) - jitter)), 0);
  }
  let old_stars = vec3<f32>(1.0, 0.86, 0.66);
  let young_stars = vec3<f32>(0.62, 0.76, 1.0);
  let core_stars = vec3<f32>(1.0, 0.72, 0.45);
  // Samples spaced logarithmically in distance, jittered per texel: most
  // of them near the camera, where the structure changes fastest.
  for (var i = first; i < steps; i++) {
    let u = (f32(i) + jitter) / f32(steps);
    var t = t_min * pow(ratio, u);
    if (t < t_from) {
      continue;
    }
    let last = t >= t_to;
    if (last) {
      t = t_to;
    }
    let dt = t - t_prev;
    t_prev = t;
    let p = ro + rd * t;
    let gs = galaxy_structure(p, true);
    var sc = mix(old_stars, young_stars, clamp(1.4 * gs.arm, 0.0, 1.0));
    sc = mix(sc, core_stars, gs.bulge);
    // No diffuse light inside the sphere of resolved stars: the star pass
    // draws those one by one.
    let near_fade = smoothstep(0.6 * r_start, 1.1 * r_start, t);
    let clump = 0.75 + 0.5 * vnoise(p * 0.004);
    let emission = sc * gs.stars * clump * near_fade * (1.0 + 1.2 * gs.arm) +
                   vec3<f32>(1.0, 0.3, 0.42) * gs.hii * 0.12 * near_fade;
    let tau = EXTINCTION * gs.dust * face.params.y * dt * 0.012;
    let att = exp(-tau);
    // The exact integral of constant emission through constant extinction over the step.
    col += trans * emission * dt * (1.0 - att) / max(tau, vec3<f32>(1e-5));
    trans *= att;
    if (last || max(trans.r, max(trans.g, trans.b)) < 0.002) {
      break;
    }
  }
  m.col = col * face.params.x;
  m.trans = trans;
  return m;
}

fn galaxy_radiance(ro: vec3<f32>, rd: vec3<f32>, jitter: f32) -> vec3<f32> {
  return march_stretch(ro, rd, jitter, 0.0, RAY_END, vec3<f32>(1.0)).col;
}

// Where the resolved stars' sphere ends for the diffuse light (near_fade is
// 0 before): closer than this the march gathers no light, only the dust's
// extinction, which changes little from one texel to the next.
fn near_end() -> f32 {
  return 0.6 * face.cam.w;
}

// ---- Distant galaxies ----------------------------------------------------------

fn sign_or_one(v: f32) -> f32 {
  return select(-1.0, 1.0, v >= 0.0);
}

// Octahedral map of a direction to [0, 1]^2, the pole at +y (galactic north).
fn oct_encode(n_in: vec3<f32>) -> vec2<f32> {
  let n = n_in / (abs(n_in.x) + abs(n_in.y) + abs(n_in.z));
  var o = vec2<f32>(n.x, n.z);
  if (n.y < 0.0) {
    o = vec2<f32>((1.0 - abs(n.z)) * sign_or_one(o.x), (1.0 - abs(n.x)) * sign_or_one(o.y));
  }
  return o * 0.5 + 0.5;
}

fn oct_decode(e_in: vec2<f32>) -> vec3<f32> {
  let e = e_in * 2.0 - 1.0;
  var n = vec3<f32>(e.x, 1.0 - abs(e.x) - abs(e.y), e.y);
  if (n.y < 0.0) {
    let x = (1.0 - abs(n.z)) * sign_or_one(n.x);
    let z = (1.0 - abs(n.x)) * sign_or_one(n.z);
    n.x = x;
    n.z = z;
  }
  return normalize(n);
}

// One galaxy seen in direction d: centre direction c, angular size, inclination,
// position angle, kind (below 0.35 elliptical, else a disc), brightness, tint.
fn galaxy_sprite(d: vec3<f32>, c: vec3<f32>, size: f32, incl: f32, pa: f32, kind: f32, bright: f32,
                 tint: vec3<f32>) -> vec3<f32> {
  var axis = vec3<f32>(0.0, 1.0, 0.0);
  if (abs(c.y) > 0.99) {
    axis = vec3<f32>(1.0, 0.0, 0.0);
  }
  let tx = normalize(cross(axis, c));
  let ty = cross(c, tx);
  // Gnomonic projection onto the plane tangent at c.
  let dd = d / max(dot(d, c), 1e-4) - c;
  var q = vec2<f32>(dot(dd, tx), dot(dd, ty)) / size;
  if (dot(q, q) > 9.0) {
    return vec3<f32>(0.0);
  }
  q = vec2<f32>(q.x * cos(pa) - q.y * sin(pa), q.x * sin(pa) + q.y * cos(pa));
  q.y = q.y / max(cos(incl), 0.12);
  let r = length(q);
  var colour: vec3<f32>;
  var v: f32;
  if (kind < 0.35) {
    v = exp(-7.0 * pow(1.6 * r + 0.02, 0.25) + 5.0);
    colour = tint * vec3<f32>(1.0, 0.85, 0.65);
  } else {
    let th = atan2(q.y, q.x);
    let arms = 0.5 + 0.5 * cos(2.0 * (th - 2.4 * log(r + 0.05)));
    let disk = exp(-3.2 * r) * (0.35 + 0.9 * arms * smoothstep(0.05, 0.3, r));
    let core = 1.5 * exp(-60.0 * r * r);
    v = disk + core;
    colour = mix(tint * vec3<f32>(0.75, 0.85, 1.0), tint * vec3<f32>(1.0, 0.85, 0.6), clamp(core, 0.0, 1.0));
  }
  return colour * v * bright;
}

const GALAXY_GRID: f32 = 220.0;

fn distant_galaxies(d: vec3<f32>) -> vec3<f32> {
  var col = vec3<f32>(0.0);
  // M31, M33 and the two Magellanic Clouds (fuzzy discs).
  col += galaxy_sprite(d, normalize(vec3<f32>(-0.7957, -0.3677, 0.4813)), 0.018, 1.34, 0.6, 1.0, 2.2,
                       vec3<f32>(1.0, 1.0, 1.0));
  col += galaxy_sprite(d, normalize(vec3<f32>(-0.6185, -0.5200, 0.5891)), 0.006, 0.95, 1.2, 1.0, 0.9,
                       vec3<f32>(0.9, 0.95, 1.0));
  col += galaxy_sprite(d, normalize(vec3<f32>(0.8257, -0.5431, -0.1525)), 0.06, 0.6, 0.3, 0.5, 1.6,
                       vec3<f32>(0.9, 0.93, 1.0));
  col += galaxy_sprite(d, normalize(vec3<f32>(0.6015, -0.6984, -0.3878)), 0.03, 0.5, 1.0, 0.4, 0.9,
                       vec3<f32>(0.9, 0.93, 1.0));
  // A background field: about 45 % of the cells of an octahedral grid hold a galaxy.
  let e = oct_encode(d) * GALAXY_GRID;
  let cell = floor(e);
  for (var j = -1; j <= 1; j++) {
    for (var i = -1; i <= 1; i++) {
      let cc = cell + vec2<f32>(f32(i), f32(j));
      if (cc.x < 0.0 || cc.y < 0.0 || cc.x >= GALAXY_GRID || cc.y >= GALAXY_GRID) {
        continue;
      }
      let h = hash31i(vec3<i32>(i32(cc.x), i32(cc.y), 913));
      if (h.x > 0.45) {
        continue;
      }
      let h2 = hash31i(vec3<i32>(i32(cc.x), i32(cc.y), 177));
      let c = oct_decode((cc + vec2<f32>(0.2, 0.2) + h.yz * 0.6) / GALAXY_GRID);
      let size = 0.0006 + 0.004 * pow(h2.x, 6.0);
      let bright = 0.05 + 0.6 * h2.y * h2.y * h2.y;
      let tint = mix(vec3<f32>(1.0, 0.9, 0.8), vec3<f32>(0.85, 0.9, 1.0), h2.z);
      col += galaxy_sprite(d, c, size, 1.5 * h2.x, 20.0 * h.x, fract(7.3 * h2.z), bright, tint);
    }
  }
  return col;
}

// ---- Entry points --------------------------------------------------------------

struct FaceOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) uv: vec2<f32>,
};

@vertex
fn vs_main(@builtin(vertex_index) vi: u32) -> FaceOut {
  let p = fullscreen_pos(vi);
  var out: FaceOut;
  out.pos = vec4<f32>(p, 0.0, 1.0);
  out.uv = p;
  return out;
}

// The texel's ray, and its jitter in [0, 1].
fn texel_dir(v: FaceOut) -> vec3<f32> {
  return normalize(face.fwd.xyz + face.right.xyz * v.uv.x + face.up.xyz * v.uv.y);
}

fn texel_jitter(v: FaceOut) -> f32 {
  return hash31i(vec3<i32>(i32(v.pos.x), i32(v.pos.y), i32(face.params.w))).x;
}

// The texel of the Milky Way's light `col` along `dir`, with the distant
// galaxies behind it.
fn texel(dir: vec3<f32>, col_in: vec3<f32>) -> vec4<f32> {
  let cam = face.cam.xyz;
  var col = col_in;
  // What lies behind the Milky Way is dimmed by the dust along the whole ray.
  var ext = vec3<f32>(1.0);
  let span = slab(cam, dir);
  if (span.y > span.x) {
    let t0 = max(span.x, 0.0);
    let len = span.y - t0;
    var od = 0.0;
    for (var i = 0; i < 12; i++) {
      let p = cam + dir * (t0 + len * (f32(i) + 0.5) / 12.0);
      od += galaxy_structure(p, false).dust * len / 12.0;
    }
    ext = exp(-EXTINCTION * od * face.params.y * 0.012);
  }
  // Procedural galaxies only when the real ones are not drawn as sprites.
  if (face.right.w > 0.5 && face.up.w < 0.5) {
    col += distant_galaxies(dir) * ext * 0.05;
  }
  return vec4<f32>(col, 1.0);
}

@fragment
fn fs_main(v: FaceOut) -> @location(0) vec4<f32> {
  let dir = texel_dir(v);
  return texel(dir, galaxy_radiance(face.cam.xyz, dir, texel_jitter(v)));
}

// The same texel in two parts, where the cube is drawn on a device that
// renders on the CPU: about half of a texel's samples lie before near_end,
// where only the dust acts, and the dust there varies over many texels. Its
// transmittance is marched once on a small cube (fs_near) and looked up
// (fs_far), which then marches the rest of the ray.
@group(0) @binding(1) var near_tex: texture_cube<f32>;
@group(0) @binding(2) var near_smp: sampler;

@fragment
fn fs_near(v: FaceOut) -> @location(0) vec4<f32> {
  let m = march_stretch(face.cam.xyz, texel_dir(v), texel_jitter(v), 0.0, near_end(), vec3<f32>(1.0));
  return vec4<f32>(m.trans, 1.0);
}

@fragment
fn fs_far(v: FaceOut) -> @location(0) vec4<f32> {
  let dir = texel_dir(v);
  let near = textureSampleLevel(near_tex, near_smp, dir, 0.0).rgb;
  return texel(dir, march_stretch(face.cam.xyz, dir, texel_jitter(v), near_end(), RAY_END, near).col);
}
