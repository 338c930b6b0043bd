// Shared by the scene shaders (sky, stars, orbit, body, galaxy, dso): the
// program joins this text, one line feed, and the shader's own source.
//
// Sections: constants and the scene uniform; integer hashes; noise; colour;
// ray-sphere intersection; vertex helpers.
//
// The hashes and gnoise have a CPU twin (astro/noise.h, constants in
// astro/noise_constants.h): the simulation samples the same terrain the body
// shader draws. Change a constant, the hash or the cell order on both sides at
// once. Integer arithmetic wraps at 32 bits; right shifts are logical.

const PI: f32 = 3.14159265358979;
const TAU: f32 = 6.28318530717959;

// The scene uniform "globals"; each scene shader binds it at group 0 binding 0 as g.
struct Globals {
  view_proj: mat4x4<f32>,
  inv_view_proj: mat4x4<f32>,
  cam_stars: vec4<f32>,
  screen: vec4<f32>,
  params: vec4<f32>,
  params2: vec4<f32>,
  star_cover: vec4<f32>,
};

// ---- Integer hashes ----------------------------------------------------------

fn pcg_round(v: vec3<u32>) -> vec3<u32> {
  var r = v;
  r.x += r.y * r.z;
  r.y += r.z * r.x;
  r.z += r.x * r.y;
  return r;
}

// Three-dimensional permuted congruential hash.
fn pcg3d(p: vec3<u32>) -> vec3<u32> {
  var v = p * 1664525u + 1013904223u;
  v = pcg_round(v);
  v = v ^ (v >> vec3<u32>(16u));
  return pcg_round(v);
}

// A hash word as a unit float: 1 / 4294967295 rounds to 2^-32 as a float.
const HASH_TO_UNIT: f32 = 1.0 / 4294967295.0;

// The hash of a lattice cell as three floats in [0, 1].
fn hash31i(cell: vec3<i32>) -> vec3<f32> {
  return vec3<f32>(pcg3d(bitcast<vec3<u32>>(cell))) * HASH_TO_UNIT;
}

fn hash11(w: u32) -> f32 {
  var x = w;
  x = x ^ (x >> 16u);
  x = x * 0x7feb352du;
  x = x ^ (x >> 15u);
  x = x * 0x846ca68bu;
  x = x ^ (x >> 16u);
  return f32(x) * HASH_TO_UNIT;
}

// ---- Noise -------------------------------------------------------------------

// A pseudo-random gradient (components in [-1, 1], not normalised) at lattice
// point c, dotted with the offset f from it.
fn grad_at(c: vec3<i32>, f: vec3<f32>) -> f32 {
  return dot(hash31i(c) * 2.0 - 1.0, f);
}

// Gradient noise, roughly [-1, 1]; 0 at every lattice point.
fn gnoise(p: vec3<f32>) -> f32 {
  let i = floor(p);
  let f = p - i;
  let c = vec3<i32>(i);
  let u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
  let n000 = grad_at(c, f);
  let n100 = grad_at(c + vec3<i32>(1, 0, 0), f - vec3<f32>(1.0, 0.0, 0.0));
  let n010 = grad_at(c + vec3<i32>(0, 1, 0), f - vec3<f32>(0.0, 1.0, 0.0));
  let n110 = grad_at(c + vec3<i32>(1, 1, 0), f - vec3<f32>(1.0, 1.0, 0.0));
  let n001 = grad_at(c + vec3<i32>(0, 0, 1), f - vec3<f32>(0.0, 0.0, 1.0));
  let n101 = grad_at(c + vec3<i32>(1, 0, 1), f - vec3<f32>(1.0, 0.0, 1.0));
  let n011 = grad_at(c + vec3<i32>(0, 1, 1), f - vec3<f32>(0.0, 1.0, 1.0));
  let n111 = grad_at(c + vec3<i32>(1, 1, 1), f - vec3<f32>(1.0, 1.0, 1.0));
  let y0 = mix(mix(n000, n100, u.x), mix(n010, n110, u.x), u.y);
  let y1 = mix(mix(n001, n101, u.x), mix(n011, n111, u.x), u.y);
  return mix(y0, y1, u.z) * 1.6;
}

// Value noise in [0, 1]: the x of hash31i at the corners, smoothly blended.
fn vnoise(p: vec3<f32>) -> f32 {
  let i = floor(p);
  let f = p - i;
  let c = vec3<i32>(i);
  let u = f * f * (3.0 - 2.0 * f);
  let n000 = hash31i(c).x;
  let n100 = hash31i(c + vec3<i32>(1, 0, 0)).x;
  let n010 = hash31i(c + vec3<i32>(0, 1, 0)).x;
  let n110 = hash31i(c + vec3<i32>(1, 1, 0)).x;
  let n001 = hash31i(c + vec3<i32>(0, 0, 1)).x;
  let n101 = hash31i(c + vec3<i32>(1, 0, 1)).x;
  let n011 = hash31i(c + vec3<i32>(0, 1, 1)).x;
  let n111 = hash31i(c + vec3<i32>(1, 1, 1)).x;
  let y0 = mix(mix(n000, n100, u.x), mix(n010, n110, u.x), u.y);
  let y1 = mix(mix(n001, n101, u.x), mix(n011, n111, u.x), u.y);
  return mix(y0, y1, u.z);
}

// Octaves of gradient noise, not normalised (at most about 1 in magnitude).
fn fbm(p_in: vec3<f32>, octaves: i32) -> f32 {
  var p = p_in;
  var a = 0.5;
  var s = 0.0;
  for (var o = 0; o < octaves; o++) {
    s += a * gnoise(p);
    p = p * 2.03 + vec3<f32>(17.1, -3.7, 9.2);
    a *= 0.5;
  }
  return s;
}

// Octaves of value noise, normalised to [0, 1].
fn vfbm(p_in: vec3<f32>, octaves: i32) -> f32 {
  var p = p_in;
  var a = 0.5;
  var s = 0.0;
  var n = 0.0;
  for (var o = 0; o < octaves; o++) {
    s += a * vnoise(p);
    n += a;
    p = p * 2.07 + vec3<f32>(5.3, 1.7, -8.1);
    a *= 0.5;
  }
  return s / n;
}

// Ridged multifractal, roughly [0, 1]: each octave is weighted by the one before.
fn ridged(p_in: vec3<f32>, octaves: i32) -> f32 {
  var p = p_in;
  var a = 0.5;
  var s = 0.0;
  var w = 1.0;
  var n = 0.0;
  for (var o = 0; o < octaves; o++) {
    let k = 1.0 - abs(gnoise(p));
    let r = k * k;
    s += a * r * w;
    n += a;
    w = clamp(1.6 * r, 0.0, 1.0);
    p = p * 2.11 + vec3<f32>(-7.3, 4.1, 2.9);
    a *= 0.5;
  }
  return s / n;
}

// ---- Colour ------------------------------------------------------------------

fn luminance(c: vec3<f32>) -> f32 {
  return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

// ---- Ray-sphere intersection ---------------------------------------------------

// The sphere of radius r at the origin along the unit direction rd from ro:
// (t near, t far); t far below 0 is a miss, (1, -1) when the line misses.
fn ray_sphere(ro: vec3<f32>, rd: vec3<f32>, r: f32) -> vec2<f32> {
  let b = dot(ro, rd);
  let c = dot(ro, ro) - r * r;
  let disc = b * b - c;
  if (disc < 0.0) {
    return vec2<f32>(1.0, -1.0);
  }
  let s = sqrt(disc);
  return vec2<f32>(-b - s, -b + s);
}

// As ray_sphere with c = |ro|^2 - r^2 from the caller (computed in double
// precision): the near root as c / (-b + s) does not cancel when the origin
// is close to the surface.
fn ray_sphere_c(ro: vec3<f32>, rd: vec3<f32>, c: f32) -> vec2<f32> {
  let b = dot(ro, rd);
  let disc = b * b - c;
  if (disc < 0.0) {
    return vec2<f32>(1.0, -1.0);
  }
  let s = sqrt(disc);
  let far = -b + s;
  var near = -b - s;
  if (far > 0.0) {
    near = c / far;
  }
  return vec2<f32>(near, far);
}

// ---- Vertex helpers ------------------------------------------------------------

// Vertices 0, 1, 2 give (-1, -1), (3, -1), (-1, 3): one triangle over the screen.
fn fullscreen_pos(vi: u32) -> vec2<f32> {
  return vec2<f32>(f32((vi << 1u) & 2u) * 2.0 - 1.0, f32(vi & 2u) * 2.0 - 1.0);
}

// Six vertices, the triangles (0, 1, 2) and (0, 2, 3) over the corners
// (-1, -1), (1, -1), (1, 1), (-1, 1).
fn quad_corner(vi: u32) -> vec2<f32> {
  var k = vi;
  if (vi == 3u) {
    k = 0u;
  } else if (vi == 4u) {
    k = 2u;
  } else if (vi == 5u) {
    k = 3u;
  }
  let x = select(-1.0, 1.0, k == 1u || k == 2u);
  let y = select(-1.0, 1.0, k >= 2u);
  return vec2<f32>(x, y);
}

// The target's pixels per pixel of the scene the simulation planned, from the
// scene uniform's `screen`: the planned size in xy, one over the size of the
// target drawn into in zw. Below 1 while a device that renders on the CPU
// draws a moving view smaller than planned; exactly 1 otherwise. Spreads
// given in planned pixels (star sprites, the point images of bodies) are
// drawn at this scale, no finer than the target can hold.
fn target_scale(screen: vec4<f32>) -> f32 {
  let k = 1.0 / (screen.y * screen.w);
  return select(1.0, k, k > 0.0 && k < 0.999);
}
