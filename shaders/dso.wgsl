// Deep-sky objects of the catalogue as procedural sprites: one camera-facing
// quad per object, whose fragments draw the shape of its code. Galaxies are
// tilted discs (or spheroids) met by the view ray; nebulae and clusters face
// the camera. Surface brightness does not change with distance, so an object
// grows as the camera nears it, and the camera can fly through it.
//
// Sections: bindings and records; vertex stage; shapes; fragment stage.
//
// Shape codes: 0 spiral, 1 elliptical, 2 irregular galaxy, 3 never drawn,
// 4 globular cluster, 5 emission, 6 reflection, 7 planetary nebula,
// 8 supernova remnant; any other code draws nothing.

struct DsoU {
  cam: vec4<f32>,
  params: vec4<f32>,
};

@group(0) @binding(0) var<uniform> g: Globals;
@group(0) @binding(1) var<uniform> du: DsoU;

struct Inst {
  @location(0) pos_r: vec4<f32>,
  @location(1) u1_kind: vec4<f32>,
  @location(2) u2_ratio: vec4<f32>,
  @location(3) params: vec4<f32>,
};

struct DsoOut {
  // In the fragment stage the pixel's own place on the target, from which
  // its view ray is rebuilt (pixel_ndc). Carried as an interpolated varying,
  // the point would be that of some other pixel once the quad is seen at a
  // slant, and where the rasteriser clips a quad at the frame's edge it can
  // come out not finite, drawing its corner white.
  @builtin(position) pos: vec4<f32>,
  @location(0) rel_r: vec4<f32>,
  @location(1) @interpolate(flat) u1_kind: vec4<f32>,
  @location(2) @interpolate(flat) u2_ratio: vec4<f32>,
  // w: the dimming of sprites smaller than the minimum size.
  @location(3) @interpolate(flat) params: vec4<f32>,
};

// The normalised device point of a fragment at framebuffer position `pos`
// (pixel centres at .5, y down); screen.zw is one over the target's size.
fn pixel_ndc(pos: vec4<f32>) -> vec2<f32> {
  return vec2<f32>(2.0 * pos.x * g.screen.z - 1.0, 1.0 - 2.0 * pos.y * g.screen.w);
}

fn view_dir(ndc: vec2<f32>) -> vec3<f32> {
  let h = g.inv_view_proj * vec4<f32>(ndc, 0.5, 1.0);
  return normalize(h.xyz / h.w);
}

fn shape_code(u1_kind: vec4<f32>) -> i32 {
  return i32(u1_kind.w + 0.5);
}

// An orthonormal frame (x, y, dir) around a unit direction.
fn basis(dir: vec3<f32>) -> mat3x3<f32> {
  var axis = vec3<f32>(0.0, 1.0, 0.0);
  if (abs(dir.y) > 0.9) {
    axis = vec3<f32>(1.0, 0.0, 0.0);
  }
  let x = normalize(cross(axis, dir));
  let y = cross(dir, x);
  return mat3x3<f32>(x, y, dir);
}

// ---- Vertex stage --------------------------------------------------------------

@vertex
fn vs_main(@builtin(vertex_index) vi: u32, inst: Inst) -> DsoOut {
  var out: DsoOut;
  out.pos = vec4<f32>(0.0, 0.0, -2.0, 1.0);
  out.rel_r = vec4<f32>(0.0);
  out.u1_kind = inst.u1_kind;
  out.u2_ratio = inst.u2_ratio;
  out.params = inst.params;
  let kind = shape_code(inst.u1_kind);
  // Codes that draw nothing are culled here, before any fragment.
  if (!(du.cam.w > 0.0) || kind == 3 || kind < 0 || kind > 8) {
    return out;
  }
  let rel = inst.pos_r.xyz - du.cam.xyz;
  let d = max(length(rel), 1e-6);
  let r = inst.pos_r.w;
  let pix = g.params2.y;
  // The sprite covers 1.75 radii.
  let ang = atan(1.75 * r / d);
  let ang_px = ang / pix;
  if (!(ang_px >= 0.2)) {
    return out;
  }
  let min_px = du.params.x;
  var dim = 1.0;
  if (ang_px < min_px) {
    dim = (ang_px / min_px) * (ang_px / min_px);
  }
  out.rel_r = vec4<f32>(rel, r);
  out.params.w = dim;
  let c = quad_corner(vi);
  if (d < 2.6 * r) {
    // Inside or next to the object: the quad covers the screen.
    out.pos = vec4<f32>(c, 0.0, 1.0);
    return out;
  }
  let dir = rel / d;
  let t = max(tan(min(ang, 1.4)), min_px * pix * 1.75);
  let b = basis(dir);
  let wp = dir + (b[0] * c.x + b[1] * c.y) * t;
  let clip = g.view_proj * vec4<f32>(wp, 1.0);
  if (clip.w <= 0.0) {
    out.rel_r = vec4<f32>(0.0);
    return out;
  }
  out.pos = vec4<f32>(clip.x, clip.y, 0.0, clip.w);
  return out;
}

// ---- Shapes ----------------------------------------------------------------------
// q is the position in object radii (|q| = 1 at the catalogued edge); each
// shape is black beyond its outer limit.

fn spiral(q: vec2<f32>, seed: f32, barred: f32, bulge3d: f32) -> vec3<f32> {
  let r = length(q);
  if (r > 1.35) {
    return vec3<f32>(0.0);
  }
  let th = atan2(q.y, q.x);
  let pitch = 2.0 + 1.8 * fract(0.37 * seed);
  let sp = vec3<f32>(seed, 1.7 * seed, 0.0);
  let phase = 2.0 * (th - log(r + 0.05) * pitch) + seed;
  let grand = pow(0.5 + 0.5 * cos(phase), 2.5);
  let floc = vfbm(vec3<f32>(7.0 * q, 0.0) + sp, 4);
  let spurs = smoothstep(0.45, 0.8, floc + 0.22 * cos(2.0 * phase + 1.0));
  let arms = 0.85 * grand + 0.45 * spurs;
  let clumps = 0.55 + 0.9 * vfbm(vec3<f32>(14.0 * q, 3.0) + sp, 3);
  let edge = 1.0 - smoothstep(0.95, 1.3, r);
  let disk = exp(-3.0 * r) * (0.3 + 1.5 * arms * clumps * smoothstep(0.04, 0.28, r)) * edge;
  // Dust lanes on the inner side of the arms.
  let dust = 1.0 - 0.5 * pow(0.5 + 0.5 * cos(phase - 0.75), 6.0) * smoothstep(0.08, 0.3, r) *
                   (1.0 - smoothstep(0.75, 1.1, r));
  var bar = 0.0;
  if (barred > 0.5) {
    let bq = vec2<f32>(q.x * cos(seed) + q.y * sin(seed), -q.x * sin(seed) + q.y * cos(seed));
    bar = 0.9 * exp(-(bq.x / 0.3) * (bq.x / 0.3) - (bq.y / 0.07) * (bq.y / 0.07));
  }
  let core = 2.5 * exp(-80.0 * r * r) + 0.8 * bulge3d;
  let young = vec3<f32>(0.72, 0.82, 1.0);
  let old = vec3<f32>(1.0, 0.86, 0.66);
  let hii = vec3<f32>(1.0, 0.5, 0.6) * smoothstep(0.85, 0.97, clumps * grand) * 0.35;
  return (young * disk * dust + hii * disk + old * (core + bar)) * 1.6;
}

// An r^(1/4) surface-brightness law with effective radius 0.4.
// r: the distance from the centre in radii.
fn elliptical(r: f32, bulge3d: f32) -> vec3<f32> {
  if (r > 1.8) {
    return vec3<f32>(0.0);
  }
  let v = 0.06 * exp(-7.67 * (pow(r / 0.4 + 0.002, 0.25) - 1.0)) + 0.4 * bulge3d;
  return vec3<f32>(1.0, 0.85, 0.68) * v * (1.0 - smoothstep(1.2, 1.8, r));
}

fn irregular(q: vec2<f32>, seed: f32) -> vec3<f32> {
  let r = length(q);
  if (r > 1.6) {
    return vec3<f32>(0.0);
  }
  let n = vfbm(vec3<f32>(3.0 * q, seed), 5);
  let knots = smoothstep(0.62, 0.8, vfbm(vec3<f32>(11.0 * q, 2.0 * seed), 3));
  let v = exp(-2.6 * r) * (0.4 + 1.6 * n) * (1.0 - smoothstep(0.9, 1.5, r));
  return vec3<f32>(0.78, 0.84, 1.0) * v * 1.4 + vec3<f32>(1.0, 0.5, 0.6) * knots * v;
}

// A King-like profile with core radius 0.08; resolved stars fade in as the
// cluster grows on screen.
fn globular(q: vec2<f32>, seed: f32, px_per_r: f32) -> vec3<f32> {
  let r = length(q);
  if (r > 1.2) {
    return vec3<f32>(0.0);
  }
  let rc = 0.08;
  let v = 0.9 * (1.0 / (1.0 + (r / rc) * (r / rc)) - 1.0 / (1.0 + 1.0 / (rc * rc)));
  var colour = vec3<f32>(1.0, 0.9, 0.75) * max(v, 0.0);
  let res = smoothstep(80.0, 400.0, px_per_r);
  if (res > 0.0) {
    let cell = floor(60.0 * q);
    let h = hash31i(vec3<i32>(i32(cell.x), i32(cell.y), i32(seed)));
    let f = fract(60.0 * q) - h.xy;
    let dens = max(4.0 * v, 0.02);
    var star = 0.0;
    if (h.z <= dens) {
      star = 6.0 * exp(-900.0 * dot(f, f));
    }
    colour = colour * (1.0 - 0.6 * res) + vec3<f32>(1.0, 0.92, 0.8) * star * res;
  }
  return colour;
}

// Hydrogen-alpha red outside, oxygen teal in the core, a faint central star.
fn emission(q: vec2<f32>, seed: f32, z: f32) -> vec3<f32> {
  let r = length(q);
  if (r > 1.6) {
    return vec3<f32>(0.0);
  }
  let p = vec3<f32>(1.8 * q, seed + 0.6 * z);
  let warp = vec3<f32>(fbm(p + 3.1, 3), fbm(p + 7.7, 3), 0.0);
  let gas = vfbm(1.3 * p + 0.9 * warp, 6);
  let lanes = smoothstep(0.35, 0.65, vfbm(2.4 * p + 11.0, 5));
  // The outline wanders with the gas.
  let rn = r + 0.45 * fbm(vec3<f32>(1.4 * q, seed + 9.0), 4);
  let fall = 1.0 - smoothstep(0.3, 1.15, rn);
  let v = gas * gas * fall * (0.3 + 0.7 * lanes) * 3.2;
  let core = exp(-10.0 * r * r);
  return (vec3<f32>(1.0, 0.24, 0.34) * (1.0 - 0.5 * core) + vec3<f32>(0.4, 0.9, 0.85) * core) * v +
         vec3<f32>(1.0, 0.85, 0.8) * 0.6 * exp(-60.0 * r * r);
}

fn reflection(q: vec2<f32>, seed: f32) -> vec3<f32> {
  let r = length(q);
  if (r > 1.5) {
    return vec3<f32>(0.0);
  }
  let n = vfbm(vec3<f32>(2.0 * q, seed), 6);
  let v = n * n * (1.0 - smoothstep(0.4, 1.4, r)) * 2.5;
  return vec3<f32>(0.45, 0.62, 1.0) * v;
}

fn planetary(q: vec2<f32>, seed: f32) -> vec3<f32> {
  let r = length(q);
  if (r > 1.4) {
    return vec3<f32>(0.0);
  }
  let th = atan2(q.y, q.x);
  let wob = 0.06 * vfbm(vec3<f32>(3.0 * cos(th), 3.0 * sin(th), seed), 3);
  let s = (r - 0.62 - wob) / 0.2;
  let shell = exp(-s * s);
  let inner = 0.35 * exp(-(r / 0.45) * (r / 0.45));
  let o = (r - 0.85) / 0.14;
  let outer = 0.5 * exp(-o * o);
  let star = 8.0 * exp(-4000.0 * r * r);
  return vec3<f32>(0.35, 1.0, 0.85) * (shell + inner) + vec3<f32>(1.0, 0.3, 0.35) * outer +
         vec3<f32>(0.8, 0.9, 1.0) * star;
}

fn remnant(q: vec2<f32>, seed: f32) -> vec3<f32> {
  let r = length(q);
  if (r > 1.4) {
    return vec3<f32>(0.0);
  }
  let p = vec3<f32>(3.0 * q, seed);
  let ridge = ridged(p, 5);
  let fil = ridge * ridge * ridge;
  let s = (r - 0.85) / 0.22;
  let shell = exp(-s * s) + 0.35 * exp(-3.0 * r * r);
  let blue = smoothstep(0.4, 0.8, vfbm(0.7 * p + 4.0, 3));
  return mix(vec3<f32>(1.0, 0.3, 0.3), vec3<f32>(0.4, 0.7, 1.0), blue) * fil * shell * 2.5;
}

// ---- Fragment stage --------------------------------------------------------------

fn shade(v: DsoOut) -> vec3<f32> {
  let kind = shape_code(v.u1_kind);
  let rel = v.rel_r.xyz;
  let r = v.rel_r.w;
  if (!(r > 0.0)) {
    return vec3<f32>(0.0);
  }
  let wdir = view_dir(pixel_ndc(v.pos));
  let seed = v.params.y;
  let d = length(rel);
  let px_per_r = r / max(d, 1e-6) / g.params2.y;
  let along = dot(rel, wdir);
  // The view ray's distance from the centre, in radii.
  let miss = length(wdir * along - rel) / r;
  var bulge3d = 0.0;
  if (along > 0.0) {
    bulge3d = exp(-40.0 * miss * miss);
  }

  if (kind <= 2) {
    let u1 = v.u1_kind.xyz;
    let u2 = v.u2_ratio.xyz;
    let n = normalize(cross(u1, u2));
    // Where the view ray meets the disc plane; (9, 9) lies outside every shape.
    var q = vec2<f32>(9.0, 9.0);
    let facing = dot(wdir, n);
    if (abs(facing) > 1e-5) {
      let t = dot(rel, n) / facing;
      if (t > 0.0) {
        let h = wdir * t - rel;
        q = vec2<f32>(dot(h, u1), dot(h, u2)) / r;
      }
    }
    if (kind == 0) {
      return spiral(q, seed, v.params.z, bulge3d);
    }
    if (kind == 1) {
      // A spheroid: the ray's closest approach, not the plane. Its two
      // coordinates in the disc plane give the shape; the part along the
      // plane's normal, which they leave out, still counts toward how far the
      // ray passes from the centre, or a ray passing far off along the normal
      // would read as the core: from close by the light would reach across
      // the screen.
      let c = wdir * along - rel;
      let qe = vec2<f32>(dot(c, u1), dot(c, normalize(cross(n, u1))) / max(v.u2_ratio.w, 0.3)) / r;
      return elliptical(max(length(qe), length(c) / r), bulge3d);
    }
    return irregular(q, seed);
  }

  if (along <= 0.0) {
    return vec3<f32>(0.0);
  }
  let b = basis(rel / d);
  // The ray's point in the plane through the centre that faces the camera.
  let h = wdir * (d * d / along) - rel;
  let q = vec2<f32>(dot(h, b[0]), dot(h, b[1])) / r;
  let z = clamp(d / r, 0.0, 4.0);
  var colour = vec3<f32>(0.0);
  switch kind {
    case 4: {
      colour = globular(q, seed, px_per_r);
    }
    case 5: {
      colour = emission(q, seed, z);
    }
    case 6: {
      colour = reflection(q, seed);
    }
    case 7: {
      colour = planetary(q, seed);
    }
    case 8: {
      colour = remnant(q, seed);
    }
    default: {
    }
  }
  // Fades out around the camera while it flies through the object.
  return colour * smoothstep(0.0, 0.6, d / r);
}

@fragment
fn fs_main(v: DsoOut) -> @location(0) vec4<f32> {
  let radiance = v.params.x * du.cam.w * g.params.z * v.params.w;
  // Alpha 0: the additive blend keeps the target's alpha.
  return vec4<f32>(shade(v) * radiance, 0.0);
}
