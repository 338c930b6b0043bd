// Stars, planets, moons, small bodies and black holes as ray-traced
// impostors. The vertex stage covers a body's bounding sphere with a quad (the
// whole screen when the camera is close); the fragment stage casts the
// pixel's ray in the body's own frame, where the body is the unit sphere at
// the origin with its spin axis along +Y, and shades what the ray meets. Every
// length below is in body radii.
//
// Sections: records and bindings; quality and maps; vertex stage; terrain;
// surface materials; atmosphere; clouds, rings and eclipses; black holes;
// stars; final shading.
//
// The terrain height has a CPU twin (astro/terrain.cpp, constants in
// astro/terrain_constants.h and astro/noise_constants.h) that keeps the camera
// above the drawn ground: change a constant on both sides at once.

// ---- Records and bindings ------------------------------------------------------

// One body (the storage buffer "bodies"); the fields' meanings are those of the
// CPU record render::Body.
struct Body {
  center: vec4<f32>,
  info: vec4<f32>,
  rot0: vec4<f32>,
  rot1: vec4<f32>,
  rot2: vec4<f32>,
  cam: vec4<f32>,
  light: vec4<f32>,
  light_col: vec4<f32>,
  col0: vec4<f32>,
  col1: vec4<f32>,
  col2: vec4<f32>,
  atmo0: vec4<f32>,
  atmo1: vec4<f32>,
  atmo2: vec4<f32>,
  ring: vec4<f32>,
  ring_col: vec4<f32>,
  extra: vec4<f32>,
  cloud_col: vec4<f32>,
  occ0: vec4<f32>,
  occ1: vec4<f32>,
};

@group(0) @binding(0) var<uniform> g: Globals;
@group(0) @binding(1) var<storage, read> bodies: array<Body>;
@group(0) @binding(2) var sky_tex: texture_cube<f32>;
@group(0) @binding(3) var sky_smp: sampler;
@group(0) @binding(4) var map_color: texture_2d<f32>;   // surface colour, equirectangular
@group(0) @binding(5) var map_aux: texture_2d<f32>;     // red: water mask, green: night lights
@group(0) @binding(6) var map_clouds: texture_2d<f32>;  // red: cloud cover
@group(0) @binding(7) var map_ring: texture_2d<f32>;    // u from the inner to the outer edge; alpha: density
@group(0) @binding(8) var map_smp: sampler;

// The footprint of the current fragment's pixel on the surface, in radii: the
// mip level of map samples taken without a footprint of their own.
var<private> g_fp: f32 = 1e-3;

// A fragment's device position comes from its pixel position rather than a
// screen-linear varying: the software driver interpolates those wrongly on
// triangles it has clipped (a quad reaching past the screen loses a half).
struct VOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) @interpolate(flat) id: u32,
};

struct Surf {
  albedo: vec3<f32>,    // linear
  emission: vec3<f32>,  // radiance before exposure
  glint: f32,           // ocean glint strength; 0 none
  is_water: bool,
};

fn body_kind(b: Body) -> i32 {
  return i32(b.info.y + 0.5);
}

// ---- Quality and maps ------------------------------------------------------------

// params2.w = terrain quality + 4 x atmosphere quality.
fn terrain_q() -> i32 {
  return i32(g.params2.w + 0.5) % 4;
}

fn atmo_q() -> i32 {
  return (i32(g.params2.w + 0.5) / 4) % 4;
}

fn textured(b: Body) -> bool {
  return b.extra.w > 0.5;
}

// Equirectangular coordinates of a local unit normal: longitude 0 on +X, 90
// degrees east on -Z, north up.
fn map_uv(n: vec3<f32>) -> vec2<f32> {
  let lon = atan2(-n.z, n.x);
  let lat = asin(clamp(n.y, -1.0, 1.0));
  return vec2<f32>(0.5 + lon / TAU, 0.5 - lat / PI);
}

// The mip whose texel along the equator is as large as the footprint fp:
// chosen from the footprint rather than screen derivatives, so it holds inside
// loops and at the silhouette.
fn map_lod(width: f32, fp: f32) -> f32 {
  return max(log2(max(fp * width / TAU, 1e-8)), 0.0);
}

fn sample_color(n: vec3<f32>, fp: f32) -> vec4<f32> {
  let w = f32(textureDimensions(map_color).x);
  return textureSampleLevel(map_color, map_smp, map_uv(n), map_lod(w, fp));
}

fn sample_aux(n: vec3<f32>, fp: f32) -> vec4<f32> {
  let w = f32(textureDimensions(map_aux).x);
  return textureSampleLevel(map_aux, map_smp, map_uv(n), map_lod(w, fp));
}

// ---- Vertex stage ----------------------------------------------------------------

struct Basis {
  x: vec3<f32>,
  y: vec3<f32>,
};

// Two axes across the direction d (the view direction of a quad, or a normal).
fn body_basis(d: vec3<f32>) -> Basis {
  let up = select(vec3<f32>(0.0, 1.0, 0.0), vec3<f32>(1.0, 0.0, 0.0), abs(d.y) > 0.9);
  let x = normalize(cross(up, d));
  return Basis(x, cross(d, x));
}

@vertex
fn vs_main(@builtin(vertex_index) vi: u32, @builtin(instance_index) ii: u32) -> VOut {
  let b = bodies[ii];
  var out: VOut;
  out.id = ii;
  let c = quad_corner(vi);
  let dist = b.center.w;  // in bound radii
  if (dist < 1.25) {
    out.pos = vec4<f32>(c, 0.0, 1.0);
    return out;
  }
  let sin_a = 1.0 / dist;
  let tan_a = sin_a / sqrt(max(1.0 - sin_a * sin_a, 1e-6));
  // A distant body keeps a quad large enough for its point image (widened
  // for a target smaller than planned).
  let spread = select(b.extra.z, point_sigma(b), target_scale(g.screen) < 1.0);
  let min_px = max(4.0, 5.0 * spread + 2.0);
  let s = max(1.08 * tan_a, min_px * g.params2.y);
  let d = b.center.xyz;
  let basis = body_basis(d);
  let corner = d + (basis.x * c.x + basis.y * c.y) * s;
  // The projection's own depth (the near plane's constant) lets the
  // rasteriser cut the quad at the near plane, keeping the part in front: a
  // corner behind the camera must not take a near body's visible part with it.
  // Each fragment rebuilds its ray from its pixel, so nothing is interpolated
  // across the cut.
  out.pos = g.view_proj * vec4<f32>(corner, 1.0);
  return out;
}

// The device position of a fragment at pixel position `pos`.
fn fragment_ndc(pos: vec4<f32>) -> vec2<f32> {
  return vec2<f32>(pos.x * 2.0 * g.screen.z - 1.0, 1.0 - pos.y * 2.0 * g.screen.w);
}

// The world view direction through a device position.
fn world_dir(ndc: vec2<f32>) -> vec3<f32> {
  let h = g.inv_view_proj * vec4<f32>(ndc, 0.5, 1.0);
  return normalize(h.xyz / h.w);
}

fn to_local(b: Body, v: vec3<f32>) -> vec3<f32> {
  return vec3<f32>(dot(b.rot0.xyz, v), dot(b.rot1.xyz, v), dot(b.rot2.xyz, v));
}

fn local_to_world(b: Body, v: vec3<f32>) -> vec3<f32> {
  return b.rot0.xyz * v.x + b.rot1.xyz * v.y + b.rot2.xyz * v.z;
}

// ---- Terrain -----------------------------------------------------------------------

const SEED_F1: f32 = 0.1731;
const SEED_S1: f32 = 97.0;
const SEED_F2: f32 = 0.2713;
const SEED_S2: f32 = 89.0;
const SEED_F3: f32 = 0.3917;
const SEED_S3: f32 = 83.0;
const CONT_SCALE: f32 = 1.4;
const CONT_OCTAVES: i32 = 5;
const CONT_WEIGHT: f32 = 1.25;
const LAND_LOW: f32 = -0.15;
const LAND_HIGH: f32 = 0.35;
const RIDGE_SCALE: f32 = 4.0;
const RIDGE_BASE: f32 = 0.35;
const RIDGE_WEIGHT: f32 = 0.9;
const SEA_FLOOR_RIDGES: f32 = 0.25;
const CRATER_SCALE_1: f32 = 6.0;
const CRATER_SCALE_2: f32 = 23.0;
const CRATER_WEIGHT_1: f32 = 0.9;
const CRATER_WEIGHT_2: f32 = 0.35;
const CRATER_SHIFT_1: f32 = 0.01;
const CRATER_SHIFT_2: f32 = 0.02;
const LAVA_FLATTEN: f32 = 0.6;
const HEIGHT_LIMIT: f32 = 1.2;
const SEA_RANGE: f32 = 0.8;

const CRATER_PRESENCE: f32 = 0.55;
const CRATER_RADIUS_MIN: f32 = 0.18;
const CRATER_RADIUS_SPAN: f32 = 0.32;
const CRATER_EXTENT: f32 = 1.6;
const CRATER_RIM_HEIGHT: f32 = 0.35;
const CRATER_RIM_SHARPNESS: f32 = 18.0;
const CRATER_BOWL_DEPTH: f32 = 0.6;

// Shifts every body's noise domain by its seed.
fn seed_offset(b: Body) -> vec3<f32> {
  let s = b.info.z;
  return vec3<f32>(fract(SEED_F1 * s) * SEED_S1, fract(SEED_F2 * s) * SEED_S2, fract(SEED_F3 * s) * SEED_S3);
}

// Bowl-shaped craters with raised rims on a jittered lattice of `scale` cells
// per radius: roughly -1 to 0.3, 0 far from every crater.
fn craters(p: vec3<f32>, scale: f32) -> f32 {
  let q = p * scale;
  let base = vec3<i32>(floor(q));
  var h = 0.0;
  for (var z = -1; z <= 1; z++) {
    for (var y = -1; y <= 1; y++) {
      for (var x = -1; x <= 1; x++) {
        let cell = base + vec3<i32>(x, y, z);
        let r = hash31i(cell);
        if (r.x > CRATER_PRESENCE) {
          continue;
        }
        let rad = CRATER_RADIUS_MIN + CRATER_RADIUS_SPAN * r.y * r.y;
        let t = length(q - (vec3<f32>(cell) + r)) / rad;
        if (t < CRATER_EXTENT) {
          let rim = CRATER_RIM_HEIGHT * exp(-CRATER_RIM_SHARPNESS * (t - 1.0) * (t - 1.0));
          var shape = rim * (1.0 - smoothstep(1.0, CRATER_EXTENT, t));
          if (t < 1.0) {
            shape = CRATER_BOWL_DEPTH * (t * t - 1.0) + rim;
          }
          h += shape * rad;
        }
      }
    }
  }
  return h;
}

// The normalised height at the unit direction p, sea floor included.
fn terrain_raw(b: Body, p: vec3<f32>, octaves: i32) -> f32 {
  let so = seed_offset(b);
  let cont = fbm(CONT_SCALE * p + so, CONT_OCTAVES);
  var h = CONT_WEIGHT * cont;
  let mask = smoothstep(LAND_LOW, LAND_HIGH, cont);
  // Mountains are four times stronger on land than on the sea floor.
  let m = ridged(RIDGE_SCALE * p + so.zxy, octaves);
  h += (m - RIDGE_BASE) * RIDGE_WEIGHT * mix(SEA_FLOOR_RIDGES, 1.0, mask);
  let crater_strength = b.atmo2.w;
  if (crater_strength > 0.0) {
    // Both lattices through one call: every call of a function is compiled
    // as a copy of its own, and the terrain is compiled several times over.
    var c = 0.0;
    for (var k = 0; k < 2; k++) {
      let second = k == 1;
      let shift = select(CRATER_SHIFT_1, CRATER_SHIFT_2, second);
      c += select(CRATER_WEIGHT_1, CRATER_WEIGHT_2, second) *
           craters(p + shift * so, select(CRATER_SCALE_1, CRATER_SCALE_2, second));
    }
    h += crater_strength * c;
  }
  if (body_kind(b) == 6) {
    h *= LAVA_FLATTEN;  // flat basalt plains
  }
  return clamp(h, -HEIGHT_LIMIT, HEIGHT_LIMIT);
}

fn sea_height(b: Body) -> f32 {
  return (2.0 * b.col0.w - 1.0) * SEA_RANGE;
}

fn has_sea(b: Body) -> bool {
  let kind = body_kind(b);
  return (kind == 3 || kind == 4 || kind == 6) && b.col0.w > 0.0;
}

// The height with liquid surfaces flat at sea level.
fn terrain(b: Body, p: vec3<f32>, octaves: i32) -> f32 {
  let h = terrain_raw(b, p, octaves);
  if (has_sea(b)) {
    return max(h, sea_height(b));
  }
  return h;
}

// Ridge octave k has features of about 1 / (4 x 2.11^k) radii: as many octaves
// as the footprint fp resolves.
fn detail_octaves(fp: f32) -> i32 {
  let k = log2(max(1.0 / (4.0 * max(fp, 1e-9)), 1.0)) / 1.08;
  return clamp(i32(k), 2, 10 + terrain_q());
}

// Sphere tracing of the displaced sphere 1 + terrain x relief from t_start to
// t_end; pix is the angle of one pixel. The ray parameter of the hit, or -1.
fn march_terrain(b: Body, ro: vec3<f32>, rd: vec3<f32>, relief: f32, t_start: f32, t_end: f32, pix: f32) -> f32 {
  var t = t_start;
  var prev = t;
  let steps = 60 + 40 * terrain_q();
  // Marching, then, once below the surface, seven bisection steps with the
  // full detail keeping the half whose near end is above the ground: one
  // loop with one call of the terrain (see craters in terrain_raw).
  var i = 0;
  var bisections = -1;  // -1 while marching
  var near = 0.0;
  var far = 0.0;
  loop {
    var at = t;
    var octaves = 0;
    if (bisections < 0) {
      if (i >= steps) {
        break;
      }
      octaves = min(detail_octaves(pix * t), 7);
    } else {
      if (bisections == 7) {
        return far;
      }
      at = 0.5 * (near + far);
      octaves = detail_octaves(pix * at);
    }
    let p = ro + at * rd;
    let r = length(p);
    let d = r - 1.0 - terrain(b, p / r, octaves) * relief;
    if (bisections >= 0) {
      if (d > 0.0) {
        near = at;
      } else {
        far = at;
      }
      bisections++;
      continue;
    }
    if (d < 0.0) {
      near = prev;
      far = t;
      bisections = 0;
      continue;
    }
    prev = t;
    t += max(0.55 * d, max(0.5 * (pix * t), 1e-7));
    i++;
    if (t > t_end) {
      break;
    }
  }
  return -1.0;
}

struct Relief {
  raw: f32,          // terrain_raw under the point, sea floor included
  n: vec3<f32>,      // the normal of the displaced surface
};

// The height under p and the normal there by finite differences over the
// footprint, the three heights from one call site in a loop (see craters
// in terrain_raw).
fn terrain_relief(b: Body, p: vec3<f32>, relief: f32, fp: f32) -> Relief {
  let n = normalize(p);
  let tangent = body_basis(n);
  let tx = tangent.x;
  let ty = tangent.y;
  let e = max(fp, 2e-7);
  let octaves = detail_octaves(fp);
  var raw = 0.0;
  var h = array<f32, 3>(0.0, 0.0, 0.0);
  for (var k = 0; k < 3; k++) {
    var q = n;
    if (k == 1) {
      q = normalize(n + e * tx);
    } else if (k == 2) {
      q = normalize(n + e * ty);
    }
    let hk = terrain_raw(b, q, octaves);
    if (k == 0) {
      raw = hk;
    }
    h[k] = select(hk, max(hk, sea_height(b)), has_sea(b)) * relief;
  }
  return Relief(raw, normalize(cross(e * tx + n * (h[1] - h[0]), e * ty + n * (h[2] - h[0]))));
}

// The normal of the displaced surface at p by finite differences over the footprint.
fn terrain_normal(b: Body, p: vec3<f32>, relief: f32, fp: f32) -> vec3<f32> {
  return terrain_relief(b, p, relief, fp).n;
}

// ---- Surface materials -------------------------------------------------------------

fn no_surface() -> Surf {
  return Surf(vec3<f32>(0.0), vec3<f32>(0.0), 0.0, false);
}

// The procedural surface at the unit normal n with terrain height h and slope
// (6 x (1 - cos) of the terrain normal against the sphere's).
fn surface_material(b: Body, n: vec3<f32>, h: f32, slope: f32) -> Surf {
  var s = no_surface();
  let kind = body_kind(b);
  let so = seed_offset(b);
  let sea = sea_height(b);
  let lat = abs(n.y);
  let nz = vfbm(24.0 * n + so, 4);
  let nz2 = vfbm(96.0 * n + so.yzx, 3);

  if ((kind == 3 || kind == 4) && h < sea) {
    let depth = clamp(3.0 * (sea - h), 0.0, 1.0);
    s.albedo = mix(vec3<f32>(0.03, 0.12, 0.13), vec3<f32>(0.006, 0.025, 0.06), depth);
    s.glint = 1.0;
    s.is_water = true;
    let ice = smoothstep(0.82, 0.9, lat + 0.1 * nz) * b.col2.w;
    s.albedo = mix(s.albedo, vec3<f32>(0.85, 0.9, 0.95), ice);
    s.glint *= 1.0 - ice;
    return s;
  }
  if (kind == 6 && h < sea) {
    let heat = smoothstep(0.35, 0.75, vfbm(40.0 * n + so, 4));
    s.albedo = vec3<f32>(0.03, 0.02, 0.02);
    s.emission = mix(vec3<f32>(0.6, 0.08, 0.01), vec3<f32>(1.0, 0.45, 0.08), heat) * (800.0 + 3000.0 * heat);
    return s;
  }

  let c0 = b.col0.rgb;
  let c1 = b.col1.rgb;
  let c2 = b.col2.rgb;
  let hh = h - sea;
  var col = c1;
  if (kind == 3 || kind == 4) {
    let dry = smoothstep(0.15, 0.35, lat) * (1.0 - smoothstep(0.45, 0.6, lat));  // the subtropical belt
    let arid = clamp(0.8 - dry + 0.6 * nz - 0.3, 0.0, 1.0) * (1.0 - smoothstep(0.55, 0.75, lat));
    let vegetation = mix(c0, 0.55 * c0 + vec3<f32>(0.02, 0.03, 0.0), nz2);
    col = mix(vegetation, c1 * (0.8 + 0.4 * nz2), arid);
    let tundra = smoothstep(0.6, 0.75, lat + 0.08 * nz);
    col = mix(col, 0.8 * mix(c1, c2, 0.5), tundra);
    col = mix(col, vec3<f32>(0.76, 0.70, 0.52), 0.7 * (1.0 - smoothstep(0.0, 0.03, hh)));  // beaches
    col = mix(col, c2 * (0.8 + 0.3 * nz2), smoothstep(0.35, 0.8, slope + 0.6 * hh));  // rock on slopes
    let snow = b.col2.w * (smoothstep(0.55, 0.62, 0.9 * hh + 0.55 * lat + 0.1 * nz) +
                           smoothstep(0.86, 0.92, lat + 0.08 * nz));
    col = mix(col, vec3<f32>(0.9, 0.92, 0.95), clamp(snow, 0.0, 1.0));
  } else if (kind == 5) {
    let cracks = 1.0 - smoothstep(0.0, 0.04, abs(gnoise(18.0 * n + so) + 0.2 * gnoise(70.0 * n)));
    col = mix(mix(c1, c2, nz), c0, 0.8 * cracks);
  } else if (kind != 8 && kind != 9) {
    // Barren, desert, greenhouse and lava highlands.
    let t = clamp(0.8 * hh + 0.5 + 0.7 * (nz - 0.5), 0.0, 1.0);
    col = mix(mix(c0, c1, smoothstep(0.1, 0.5, t)), c2, smoothstep(0.55, 0.95, t));
    col *= 0.85 + 0.3 * nz2;
    col = mix(col, 0.8 * c0, 0.5 * smoothstep(0.4, 0.9, slope));
    let caps = smoothstep(0.88, 0.94, lat + 0.06 * nz) * b.col2.w;
    col = mix(col, vec3<f32>(0.9, 0.9, 0.92), caps);
    if (kind == 6) {
      let fissure = 1.0 - smoothstep(0.0, 0.03, abs(gnoise(30.0 * n + so)));
      s.emission = vec3<f32>(1.0, 0.3, 0.05) * 1500.0 * fissure;
    }
  }
  s.albedo = col;
  return s;
}

// The surface from the data pack's maps: col0.x is the colour map's gain, and
// col0.z above 0.25 says that the body has a water-and-lights map.
fn map_material(b: Body, n: vec3<f32>, fp: f32) -> Surf {
  var s = no_surface();
  s.albedo = sample_color(n, fp).rgb * b.col0.x;
  if (b.col0.z > 0.25) {
    let w = sample_aux(n, fp).r;
    if (w > 0.5) {
      s.is_water = true;
      s.glint = w;
    }
  }
  return s;
}

// Turbulent bands, three storms and darker poles.
fn gas_giant_color(b: Body, n: vec3<f32>) -> vec3<f32> {
  if (textured(b)) {
    return sample_color(n, g_fp).rgb * b.col0.x;
  }
  let so = seed_offset(b);
  let t = b.rot2.w;
  let lat = n.y;
  let turb = fbm(n * vec3<f32>(3.0, 12.0, 3.0) + so + vec3<f32>(0.00001 * t, 0.0, 0.0), 6);
  let fine = fbm(n * vec3<f32>(10.0, 60.0, 10.0) + so.yzx, 4);
  let bc = 9.0 * lat + 0.9 * turb + 0.12 * fine;
  let bands = 0.5 + 0.5 * sin(2.2 * bc + so.x);
  let bands2 = 0.5 + 0.5 * sin(5.7 * bc + so.y);
  var col = mix(b.col0.rgb, b.col1.rgb, bands);
  col = mix(col, b.col2.rgb, 0.45 * bands2);
  for (var k = 0; k < 3; k++) {
    let hk = hash31i(vec3<i32>(i32(13.0 * b.info.z), k, 5));
    let sl = 1.1 * (hk.x - 0.5);  // the sine of the storm's latitude
    let lon = TAU * hk.y;
    let cl = sqrt(1.0 - sl * sl);
    let d = n - vec3<f32>(cos(lon) * cl, sl, sin(lon) * cl);
    let e = vec2<f32>(0.55 * length(d.xz), 1.4 * d.y) / (0.05 + 0.1 * hk.z);
    col = mix(col, b.col1.rgb * vec3<f32>(1.15, 0.8, 0.7), 0.8 * exp(-2.0 * dot(e, e)));
  }
  return col * (0.75 + 0.25 * (1.0 - smoothstep(0.75, 0.98, abs(lat))));
}

// The strength of the night side's lights, none near the poles.
fn city_lights(b: Body, n: vec3<f32>) -> f32 {
  if (textured(b)) {
    // col0.z is at most 0.5 when the lights are switched off.
    if (b.col0.z > 0.75) {
      return 1.4 * sample_aux(n, g_fp).g;
    }
    return 0.0;
  }
  if (b.atmo1.w <= 0.0) {
    return 0.0;
  }
  let so = seed_offset(b);
  let v = vfbm(60.0 * n + so, 4);
  let big = vfbm(6.0 * n + so.zyx, 3);
  return smoothstep(0.55, 0.8, v) * smoothstep(0.45, 0.65, big) * (1.0 - smoothstep(0.7, 0.85, abs(n.y)));
}

// ---- Atmosphere --------------------------------------------------------------------

struct Scatter {
  inscatter: vec3<f32>,
  trans: vec3<f32>,
};

// The grazing-incidence approximation of the Chapman function: X = planet
// radius / scale height, h = altitude / scale height.
fn chapman(X: f32, h: f32, cos_chi: f32) -> f32 {
  let c = sqrt(X + h);
  if (cos_chi >= 0.0) {
    return c / (c * cos_chi + 1.0) * exp(-h);
  }
  let x0 = sqrt(max(1.0 - cos_chi * cos_chi, 0.0)) * (X + h);
  let c0 = sqrt(x0);
  return 2.0 * c0 * exp(clamp(X - x0, -80.0, 80.0)) - c / (1.0 - c * cos_chi) * exp(-h);
}

// Optical depth per unit scattering coefficient from p toward the light.
fn light_depth(p: vec3<f32>, l: vec3<f32>, scale_height: f32) -> f32 {
  let r = length(p);
  let alt = max(r - 1.0, 0.0);
  return scale_height * chapman(1.0 / scale_height, alt / scale_height, dot(p / r, l));
}

fn sun_transmittance(b: Body, p: vec3<f32>, l: vec3<f32>) -> vec3<f32> {
  if (b.atmo0.x <= 0.0) {
    return vec3<f32>(1.0);
  }
  return exp(-(b.atmo1.rgb * light_depth(p, l, b.atmo0.y) + 1.1 * b.atmo0.w * light_depth(p, l, b.atmo0.z)));
}

// Single scattering along ro + t rd for t from t0 to t1. The samples crowd
// quadratically toward the surface point, or toward the closest approach to
// the centre where the air is densest; the jitter turns banding into noise.
fn atmosphere(b: Body, ro: vec3<f32>, rd: vec3<f32>, t0: f32, t1: f32, surface_hit: bool, jitter: f32) -> Scatter {
  var out = Scatter(vec3<f32>(0.0), vec3<f32>(1.0));
  if (b.atmo0.x <= 0.0 || !(t1 > t0)) {
    return out;
  }
  let l = b.light.xyz;
  let hr = b.atmo0.y;
  let hm = b.atmo0.z;
  let beta_m = b.atmo0.w;
  let beta_r = b.atmo1.rgb;
  let t_focus = select(clamp(-dot(ro, rd), t0, t1), t1, surface_hit);
  let n = 10 + 6 * atmo_q();
  let split = (t_focus - t0) / max(t1 - t0, 1e-9);
  var od_r = 0.0;
  var od_m = 0.0;
  var s_r = vec3<f32>(0.0);
  var s_m = vec3<f32>(0.0);
  var t_prev = t0;
  for (var i = 0; i < n; i++) {
    let u = (f32(i) + jitter) / f32(n);
    var t: f32;
    if (u < split) {
      let v = 1.0 - u / max(split, 1e-6);
      t = t_focus - (t_focus - t0) * v * v;
    } else {
      let v = (u - split) / max(1.0 - split, 1e-6);
      t = t_focus + (t1 - t_focus) * v * v;
    }
    let dt = max(t - t_prev, 0.0);
    t_prev = t;
    let p = ro + t * rd;
    let alt = max(length(p) - 1.0, 0.0);
    let dr = exp(-alt / hr) * dt;
    let dm = exp(-alt / hm) * dt;
    od_r += dr;
    od_m += dm;
    // In the planet's shadow the sample adds no light; its air still counts.
    let shadow = ray_sphere(p, l, 1.0);
    if (shadow.x > 0.0 && shadow.y > 0.0) {
      continue;
    }
    let tau = beta_r * (od_r + light_depth(p, l, hr)) + 1.1 * beta_m * (od_m + light_depth(p, l, hm));
    let att = exp(-tau);
    s_r += att * dr;
    s_m += att * dm;
  }
  let mu = dot(rd, l);
  let phase_r = 3.0 / (16.0 * PI) * (1.0 + mu * mu);
  let gm = 0.76;
  let phase_m = 3.0 / (8.0 * PI) * (1.0 - gm * gm) * (1.0 + mu * mu) /
                ((2.0 + gm * gm) * pow(max(1.0 + gm * gm - 2.0 * gm * mu, 1e-4), 1.5));
  out.inscatter = b.light.w * b.light_col.rgb * (s_r * beta_r * phase_r + s_m * beta_m * b.atmo2.rgb * phase_m);
  out.trans = exp(-(beta_r * od_r + 1.1 * beta_m * od_m));
  return out;
}

// ---- Clouds, rings and eclipses ------------------------------------------------------

// Cloud cover 0..1 at a unit normal.
fn cloud_cover(b: Body, n: vec3<f32>) -> f32 {
  if (textured(b) && b.col0.y > 0.5) {
    let w = f32(textureDimensions(map_clouds).x);
    let c = textureSampleLevel(map_clouds, map_smp, map_uv(n), map_lod(w, g_fp)).r;
    return clamp(1.05 * pow(c, 1.15), 0.0, 1.0);
  }
  let cov = b.col1.w;
  if (cov <= 0.0 || cov >= 0.999) {
    return select(0.0, 1.0, cov > 0.0);  // none, or full cover without noise
  }
  let so = seed_offset(b);
  // A slow uniform drift about the pole, without shear, so the clouds keep
  // their shapes over long times.
  let angle = fract(0.0000021 * b.rot2.w) * TAU;
  let ca = cos(angle);
  let sa = sin(angle);
  let q = vec3<f32>(n.x * ca - n.z * sa, n.y, n.x * sa + n.z * ca);
  // The three warp components through one call (see craters in terrain_raw).
  var w = vec3<f32>(0.0);
  for (var k = 0; k < 3; k++) {
    var shift = so;
    if (k == 1) {
      shift = so.yzx;
    } else if (k == 2) {
      shift = so.zxy;
    }
    w[k] = fbm(2.0 * q + shift, 3);
  }
  let v = 0.5 + 0.8 * fbm(3.5 * q + 0.8 * w + so, 6);
  let bands = 0.12 * cos(9.0 * n.y);
  return smoothstep(1.0 - cov, 1.3 - cov, v + bands);
}

fn ring_map(b: Body, r: f32) -> vec4<f32> {
  let u = (r - b.ring.x) / (b.ring.y - b.ring.x);
  return textureSampleLevel(map_ring, map_smp, vec2<f32>(clamp(u, 0.001, 0.999), 0.5), 0.0);
}

// Ring density at distance r from the axis, 0..opacity.
fn ring_density(b: Body, r: f32) -> f32 {
  if (r < b.ring.x || r > b.ring.y) {
    return 0.0;
  }
  if (b.ring.w > 1.5) {
    return ring_map(b, r).a * b.ring.z;
  }
  let u = (r - b.ring.x) / (b.ring.y - b.ring.x);
  let s = b.info.z;
  var d = 0.55 + 0.45 * sin(91.0 * u + s) * sin(37.0 * u + 2.0 * s);
  d *= 0.6 + 0.4 * vnoise(vec3<f32>(400.0 * u, s, 0.0));
  d *= 0.7 + 0.3 * vnoise(vec3<f32>(2400.0 * u, 3.0 * s, 1.0));
  let gap = 40.0 * (u - 0.72);  // a gap at 72 % of the width
  d *= 1.0 - 0.9 * exp(-gap * gap);
  d *= smoothstep(0.0, 0.03, u) * (1.0 - smoothstep(0.94, 1.0, u));
  return clamp(d, 0.0, 1.0) * b.ring.z;
}

// The fraction of the starlight at p that the ring lets through.
fn ring_shadow(b: Body, p: vec3<f32>, l: vec3<f32>) -> f32 {
  if (b.ring.w < 0.5 || abs(l.y) < 1e-4) {
    return 1.0;
  }
  let t = -p.y / l.y;
  if (t <= 0.0) {
    return 1.0;  // the ring plane is not between p and the star
  }
  let q = p + t * l;
  return 1.0 - ring_density(b, length(q.xz));
}

// The visible fraction of the star's disc (angular radius sun_ang) from p past
// an occluder (centre, radius): a soft penumbra, and an annulus when the
// occluder is the smaller disc.
fn occluder_vis(p: vec3<f32>, l: vec3<f32>, occ: vec4<f32>, sun_ang: f32) -> f32 {
  if (occ.w <= 0.0) {
    return 1.0;
  }
  let v = occ.xyz - p;
  let d = length(v);
  if (dot(v, l) <= 0.0 || d <= occ.w) {
    return 1.0;
  }
  let ang_o = asin(clamp(occ.w / d, 0.0, 1.0));
  let sep = acos(clamp(dot(v / d, l), -1.0, 1.0));
  let sa = max(sun_ang, 1e-5);
  let vis = smoothstep(ang_o - sa, ang_o + sa, sep);
  var minimum = 0.0;
  if (ang_o < sa) {
    minimum = 1.0 - ang_o * ang_o / (sa * sa);
  }
  return max(vis, minimum);
}

fn eclipse(b: Body, p: vec3<f32>, l: vec3<f32>) -> f32 {
  return occluder_vis(p, l, b.occ0, b.light_col.w) * occluder_vis(p, l, b.occ1, b.light_col.w);
}

// ---- Black holes ---------------------------------------------------------------------

// Light and opacity of the accretion disc where a ray of direction dir crosses
// the disc plane at p (units of the Schwarzschild radius).
fn disk_emission(b: Body, p: vec3<f32>, dir: vec3<f32>) -> vec4<f32> {
  let r = length(p.xz);
  let r_in = 3.0;  // the innermost stable circular orbit
  let r_out = b.ring.y;
  if (r < r_in || r > r_out) {
    return vec4<f32>(0.0);
  }
  let x = r / r_in;
  let temp = 2.0 * pow(x, -0.75) * pow(max(1.0 - sqrt(1.0 / x), 0.0), 0.25);
  // Doppler and gravitational shift of the orbiting gas.
  let v = sqrt(0.5 / max(r - 1.0, 0.5));
  let gamma = 1.0 / sqrt(max(1.0 - v * v, 1e-4));
  let tangent = normalize(vec3<f32>(-p.z, 0.0, p.x));
  let cos_t = dot(tangent, -normalize(dir));
  let shift = 1.0 / (gamma * (1.0 - v * cos_t)) * sqrt(max(1.0 - 1.0 / r, 0.0));
  let intensity = shift * shift * shift * temp;
  // Turbulence carried round by the differential rotation.
  let angle = atan2(p.z, p.x) - 0.35 * 3.0 * g.params.x * pow(r, -1.5);
  let q = vec3<f32>(r * cos(angle), r * sin(angle), 0.35 * r);
  let turb = 0.45 + 0.9 * vfbm(1.3 * q + b.info.z, 4);
  let streak = 0.75 + 0.5 * vnoise(vec3<f32>(5.0 * r, 3.0 * angle, 1.0));
  // Hotter and approaching gas turns white-blue, cooler and receding gas red.
  let heat = clamp(0.9 * temp * shift, 0.0, 2.0);
  var c = mix(vec3<f32>(1.0, 0.35, 0.08), vec3<f32>(1.0, 0.78, 0.5), clamp(heat, 0.0, 1.0));
  c = mix(c, vec3<f32>(0.75, 0.85, 1.0), clamp(heat - 1.0, 0.0, 1.0));
  let edge = smoothstep(r_in, 1.15 * r_in, r) * (1.0 - smoothstep(0.7 * r_out, r_out, r));
  let opacity = clamp(0.95 * turb * edge, 0.0, 1.0);
  return vec4<f32>(c * intensity * turb * streak * b.extra.x * edge, opacity);
}

// Light rays bent by the Schwarzschild geometry through the lensing region (the
// bound sphere): the disc they cross, the horizon that captures them and the
// galaxy behind. Premultiplied.
fn black_hole(b: Body, ro: vec3<f32>, rd: vec3<f32>) -> vec4<f32> {
  let bound = b.info.x;
  var pos = ro;
  if (dot(ro, ro) > bound * bound) {
    let hit = ray_sphere(ro, rd, bound);
    if (hit.y <= 0.0) {
      return vec4<f32>(0.0);
    }
    pos = ro + max(hit.x, 0.0) * rd;
  }
  var dir = rd;
  let h_vec = cross(pos, dir);
  let h2 = dot(h_vec, h_vec);  // squared specific angular momentum
  let impact = sqrt(h2);
  var colour = vec3<f32>(0.0);
  var trans = 1.0;
  var escaped = false;
  let steps = i32(b.extra.y);
  for (var i = 0; i < steps; i++) {
    let r = length(pos);
    let dt = clamp(0.06 * r, 0.015, 2.0);
    let r2 = r * r;
    // The null geodesics of the Schwarzschild metric in these units.
    dir += -1.5 * h2 * pos / (r2 * r2 * r) * dt;
    let next = pos + dir * dt;
    if (pos.y * next.y < 0.0) {
      let e = disk_emission(b, mix(pos, next, pos.y / (pos.y - next.y)), dir);
      colour += trans * e.rgb * e.a;
      trans *= 1.0 - e.a;
    }
    pos = next;
    if (dot(pos, pos) < 1.0) {
      trans = 0.0;
      break;
    }
    if (dot(pos, pos) > 1.02 * bound * bound && dot(pos, dir) > 0.0) {
      escaped = true;
      break;
    }
    if (trans < 0.01) {
      break;
    }
  }
  if (escaped && trans > 0.0) {
    let world = normalize(local_to_world(b, normalize(dir)));
    colour += trans * textureSampleLevel(sky_tex, sky_smp, world, 0.0).rgb * g.params.z;
  }
  // Well inside, the lensed image is the whole sky.
  let alpha = select(1.0 - smoothstep(0.7 * bound, 0.98 * bound, impact), 1.0, dot(ro, ro) < 0.9 * bound * bound);
  return vec4<f32>(colour * alpha, alpha);
}

// ---- Stars ------------------------------------------------------------------------------

// A limb-darkened, granulated, spotted photosphere and its glare; the disc
// replaces the point image as it grows from 0.7 to 2 pixels.
fn star_surface(b: Body, ro: vec3<f32>, rd: vec3<f32>, point: vec3<f32>) -> vec4<f32> {
  var colour = point;
  var alpha = 0.0;
  let hit = ray_sphere_c(ro, rd, b.rot0.w);
  let impact = length(ro - rd * dot(ro, rd));
  if (hit.y > 0.0 && (hit.x > 0.0 || dot(ro, ro) < 1.0)) {
    let n = normalize(ro + max(hit.x, 0.0) * rd);
    let mu = max(dot(n, -rd), 0.0);
    let limb = 1.0 - 0.6 * (1.0 - mu) - 0.15 * (1.0 - mu) * (1.0 - mu);
    let granulation = 0.85 + 0.3 * vfbm(180.0 * n + 0.002 * b.rot2.w, 3);
    let spots = 1.0 - 0.7 * smoothstep(0.72, 0.8, vfbm(7.0 * n + seed_offset(b), 4)) *
                          (1.0 - smoothstep(0.35, 0.6, abs(n.y)));
    let w = smoothstep(0.7, 2.0, b.info.w);
    colour += b.light_col.rgb * b.extra.x * limb * granulation * spots * w;
    alpha = w;
  }
  let x = max(impact, 1.0);
  let glare = b.extra.x * (0.0006 / (x * x * x) + 0.00003 / (x * x));
  colour += b.light_col.rgb * glare * (1.0 - smoothstep(0.6 * b.info.x, b.info.x, x));
  return vec4<f32>(colour, alpha);  // the glare does not cover the background
}

// ---- Final shading -----------------------------------------------------------------------

// The weight of the point image of a body of ang_px pixels' angular radius:
// the point fades out as the disc grows.
fn point_weight(ang_px: f32) -> f32 {
  return 1.0 - smoothstep(0.7, 2.0, ang_px);
}

// The spread of a body's point image in planned pixels: its own, at least
// half a pixel of the target it is drawn into (target_scale).
fn point_sigma(b: Body) -> f32 {
  return max(b.extra.z, 0.5 / target_scale(g.screen));
}

// A body smaller than two pixels as a point on the star sprites' scale; pix
// is the angle of one planned pixel.
fn point_image(b: Body, wdir: vec3<f32>, pix: f32, kind: i32) -> vec3<f32> {
  if (b.info.w >= 2.0) {
    return vec3<f32>(0.0);
  }
  // The angle to the centre from the chord: an arc cosine loses a third of a
  // pixel's precision this close to 1.
  let theta = 2.0 * asin(clamp(0.5 * length(wdir - b.center.xyz), 0.0, 1.0)) / pix;
  let sigma = point_sigma(b);
  // Widened for a coarse target, the point keeps its light.
  let kept = max(b.extra.z, 0.5) / sigma;
  // The halo ends inside the quad (half-size 5 sigma + 2 pixels at the least)
  // as a star sprite's does; cut off by the quad's edge a bright point would
  // show a square.
  let extent = 5.0 * sigma + 1.5;
  let psf = (exp(-theta * theta / (2.0 * sigma * sigma)) + 0.02 / (1.0 + theta * theta / (4.0 * sigma * sigma))) *
            (1.0 - smoothstep(0.55 * extent, extent, theta));
  let tint = select(b.col1.rgb / max(max(b.col1.r, max(b.col1.g, b.col1.b)), 1e-3), b.light_col.rgb,
                    kind == 0 || kind >= 10);
  return tint * b.cloud_col.w * psf * point_weight(b.info.w) * kept * kept;
}

// A planet, moon or small body: surface, light, glints, night lights, clouds,
// atmosphere and ring, composed front to back. Premultiplied.
fn shade_planet(b: Body, ro: vec3<f32>, rd: vec3<f32>, pix: f32, jitter: f32, point: vec3<f32>) -> vec4<f32> {
  let kind = body_kind(b);
  let gas = kind == 8 || kind == 9;
  let relief = b.cam.w;
  let has_atmo = b.atmo0.x > 0.0;
  let l = b.light.xyz;
  let irradiance = b.light.w;
  let lc = b.light_col.rgb;
  let exposure = g.params.y;
  var planet_colour = vec3<f32>(0.0);
  var planet_alpha = 0.0;
  var t_surface = 1e30;
  g_fp = pix * max(b.rot1.w - 1.0, 1e-4);  // the footprint at the nearest surface point

  let outer = ray_sphere(ro, rd, 1.0 + max(b.atmo0.x, 1.05 * relief));
  if (outer.y > 0.0) {
    let t_in = max(outer.x, 0.0);
    let t_out = outer.y;
    var colour = vec3<f32>(0.0);
    var alpha = 0.0;
    var hit = false;

    // The surface: marched while the relief shows at this distance, else the sphere.
    var t = -1.0;
    if (!gas && relief > 0.0 && relief > 0.5 * pix * b.rot1.w) {
      var t_end = t_out;
      let floor_hit = ray_sphere(ro, rd, 1.0 - 1.3 * relief);
      if (floor_hit.y > 0.0 && floor_hit.x > 0.0) {
        t_end = floor_hit.x;
      }
      let shell = ray_sphere(ro, rd, 1.0 + 1.25 * relief);
      if (shell.y > 0.0) {
        t = march_terrain(b, ro, rd, relief, max(shell.x, 0.0), min(t_end, shell.y), pix);
      }
    } else {
      let sphere = ray_sphere_c(ro, rd, b.rot0.w);
      if (sphere.x > 0.0 && sphere.y > 0.0) {
        t = sphere.x;
      }
    }

    if (t >= 0.0) {
      hit = true;
      t_surface = t;
      let p = ro + t * rd;
      let n_sph = normalize(p);
      let fp = pix * t;
      g_fp = fp;
      var h = 0.0;
      var n = n_sph;
      if (!gas && relief > 0.0) {
        let r = terrain_relief(b, p, relief, fp);
        h = r.raw;
        n = r.n;
      }
      let slope = 1.0 - clamp(dot(n, n_sph), 0.0, 1.0);
      var s = no_surface();
      if (gas) {
        s.albedo = gas_giant_color(b, n_sph);
      } else if (textured(b)) {
        s = map_material(b, n_sph, fp);
      } else {
        s = surface_material(b, n_sph, h, 6.0 * slope);
      }
      if (s.is_water) {
        n = normalize(n_sph + 0.05 * (n - n_sph));  // water is nearly flat
      }

      let tsun = sun_transmittance(b, p, l);
      let cloud_shadow = 1.0 - 0.8 * cloud_cover(b, normalize(n_sph + 0.01 * l));
      let ndl = max(dot(n, l), 0.0);
      // A soft terminator as wide as the star's disc.
      let horizon = smoothstep(-b.light_col.w - 0.02, b.light_col.w + 0.02, dot(n_sph, l));
      let direct = irradiance * lc * tsun * ndl * horizon * cloud_shadow * ring_shadow(b, p, l) * eclipse(b, p, l);
      let ambient = select(vec3<f32>(0.0), irradiance * lc * 0.02 * smoothstep(-0.2, 0.4, dot(n_sph, l)), has_atmo);
      colour = s.albedo / PI * (direct + ambient) + s.emission * exposure;

      if (s.glint > 0.0) {
        let hv = normalize(l - rd);
        let ndh = max(dot(n, hv), 0.0);
        let a2 = 0.0064;  // roughness 0.08
        let k = ndh * ndh * (a2 - 1.0) + 1.0;
        let distribution = a2 / (PI * k * k);
        let fresnel = 0.02 + 0.98 * pow(1.0 - max(dot(n, -rd), 0.0), 5.0);
        colour += irradiance * lc * tsun * cloud_shadow * distribution * fresnel * ndl * 0.25 * s.glint * horizon;
      }

      let night = 1.0 - smoothstep(-0.1, 0.05, dot(n_sph, l));
      if (!s.is_water && night > 0.0) {
        colour += vec3<f32>(1.0, 0.72, 0.4) * city_lights(b, n_sph) * night * 3.0 * exposure *
                  (1.0 - 0.8 * cloud_cover(b, n_sph));
      }
      alpha = 1.0;
    }

    // The cloud shell, a little above the relief.
    var t_end = select(t_out, t_surface, hit);
    if (b.col1.w > 0.0 && !gas) {
      let ch = clamp(0.6 * relief, 0.0006, 0.004);
      let shell = ray_sphere(ro, rd, 1.0 + ch);
      let inside = dot(ro, ro) < (1.0 + ch) * (1.0 + ch);
      let tc = select(shell.x, shell.y, inside);
      if (shell.y > 0.0 && tc > 0.0 && tc < t_end) {
        let pc = ro + tc * rd;
        let nc = normalize(pc);
        let cover = cloud_cover(b, nc);
        if (cover > 0.0) {
          let ndl = dot(nc, l);
          let lit = smoothstep(-0.12, 0.25, ndl) * (0.35 + 0.65 * max(ndl, 0.0));
          let cloud = b.cloud_col.rgb * 0.9 / PI * irradiance * lc * sun_transmittance(b, pc, l) * lit *
                          ring_shadow(b, pc, l) * eclipse(b, pc, l) +
                      b.cloud_col.rgb * irradiance * lc * 0.01 * smoothstep(-0.25, 0.3, ndl);
          let ca = 0.97 * cover;
          colour = cloud * ca + colour * (1.0 - ca);
          alpha = ca + alpha * (1.0 - ca);
          if (!hit && !inside && ca > 0.99) {
            t_end = tc;
          }
        }
      }
    }

    // The air in front of what the ray met; the background shows through
    // with the mean transmittance.
    let sc = atmosphere(b, ro, rd, t_in, t_end, hit, jitter);
    planet_colour = colour * sc.trans + sc.inscatter;
    planet_alpha = select(alpha, max(alpha, 1.0 - (sc.trans.x + sc.trans.y + sc.trans.z) / 3.0), has_atmo);
  }

  // The ring, for any ray that crosses its plane.
  var ring_colour = vec3<f32>(0.0);
  var ring_alpha = 0.0;
  var t_ring = 1e30;
  if (b.ring.w > 0.5 && abs(rd.y) > 1e-6) {
    let tr = -ro.y / rd.y;
    if (tr > 0.0) {
      let pr = ro + tr * rd;
      let r = length(pr.xz);
      let density = ring_density(b, r);
      if (density > 0.0) {
        let shadow = ray_sphere(pr, l, 1.0);  // the planet's shadow on the ring
        let light = select(1.0, 0.0, shadow.x > 0.0 && shadow.y > 0.0) * eclipse(b, pr, l);
        let forward = 1.0 + 1.5 * pow(max(dot(rd, l), 0.0), 8.0);
        let back = select(0.35, 1.0, sign(ro.y) == sign(l.y));  // dimmer lit from the other side
        var rc = b.ring_col.rgb * b.ring_col.w;
        if (b.ring.w > 1.5) {
          rc = 0.75 * ring_map(b, r).rgb;
        }
        ring_colour = rc / PI * irradiance * lc * light * forward * back * abs(l.y) * 4.0 / (1.0 + 3.0 * abs(l.y));
        ring_alpha = density;
        t_ring = tr;
      }
    }
  }

  var colour = planet_colour;
  var alpha = planet_alpha;
  if (ring_alpha > 0.0 && t_ring < t_surface) {
    colour = ring_colour * ring_alpha + planet_colour * (1.0 - ring_alpha);
    alpha = ring_alpha + planet_alpha * (1.0 - ring_alpha);
  }
  return vec4<f32>(colour + point * (1.0 - alpha), alpha);
}

fn shade(v: VOut) -> vec4<f32> {
  let b = bodies[v.id];
  let kind = body_kind(b);
  let wdir = world_dir(fragment_ndc(v.pos));
  let rd = normalize(to_local(b, wdir));
  let ro = b.cam.xyz;
  // Surfaces resolve detail down to the pixels of the target drawn into.
  let pix = g.params2.y / target_scale(g.screen);
  // Per pixel, changing 60 times a second of animation time, repeating after 1024 steps.
  let jitter = hash31i(vec3<i32>(i32(v.pos.x), i32(v.pos.y), i32(60.0 * g.params.x) & 1023)).x;
  let point = point_image(b, wdir, g.params2.y, kind);

  if (kind >= 10) {
    if (b.info.w * b.info.x < 1.0) {
      return vec4<f32>(point, 0.0);  // the lensing region is below a pixel
    }
    let c = black_hole(b, ro, rd);
    return vec4<f32>(c.rgb + point * (1.0 - c.a), c.a);
  }
  if (kind == 0) {
    return star_surface(b, ro, rd, point);
  }
  return shade_planet(b, ro, rd, pix, jitter, point);
}

@fragment
fn fs_main(v: VOut) -> @location(0) vec4<f32> {
  return shade(v);
}
