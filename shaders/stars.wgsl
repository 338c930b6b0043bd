// Resolved stars as HDR point sprites: one instanced triangle per star, sized
// and brightened by its apparent magnitude. Faint, hidden and behind-camera
// stars, and stars a black hole's lensing will cover, get a vertex outside
// the clip volume, so their triangles cost no fragments.
//
// The simulation gives bodies seen from afar the same brightness scale, and
// meters the sprites for the exposure, with a CPU copy of star_magnitude,
// star_intensity, sprite_sigma and crowded_sigma: change them on both sides
// at once.

@group(0) @binding(0) var<uniform> g: Globals;

struct StarIn {
  @location(0) pos_lum: vec4<f32>,
  // rgb: the colour of the star's light; w: the stars of its set brighter
  // than the magnitude limit per steradian (0: not counted).
  @location(1) color: vec4<f32>,
};

struct StarOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) q: vec2<f32>,
  @location(1) @interpolate(flat) col: vec3<f32>,
  @location(2) @interpolate(flat) sigma: f32,
};

// Flux (solar luminosities per square light-year) of the magnitude-0
// reference: 40 solar luminosities at 25 light-years.
const REFERENCE_FLUX: f32 = 0.064;
// Below this brightness a star is not drawn.
const MIN_BRIGHTNESS: f32 = 0.004;
const MIN_SIGMA: f32 = 0.6;
const MAX_SIGMA: f32 = 8.0;
// Where stars are many, a sprite's spread stays below this fraction of their
// mean spacing on screen: a crowded field is one of points, not of discs
// covering each other.
const CROWDED_SPACING_FRACTION: f32 = 0.4;

// Apparent magnitude of a star of `lum` solar luminosities at squared distance d2 (ly^2).
fn star_magnitude(lum: f32, d2: f32) -> f32 {
  let flux = lum / d2;
  return -2.5 * log2(flux / REFERENCE_FLUX) * 0.30102999566;
}

// Compresses the stellar dynamic range: 0.06 (10^(0.6 x 0.4 excess) - 1) for
// a star `excess` magnitudes brighter than the limit.
fn star_intensity(excess: f32) -> f32 {
  return 0.06 * (pow(10.0, 0.4 * excess * 0.6) - 1.0);
}

// Gaussian width of the sprite in pixels for brightness b, at most 8.
fn sprite_sigma(b: f32) -> f32 {
  return min(MIN_SIGMA + 0.5 * log2(1.0 + 2.0 * b), MAX_SIGMA);
}

// The widest a sprite may be where `density` stars brighter than the limit
// fall on each steradian; a pixel spans g.params2.y radians.
fn crowded_sigma(density: f32) -> f32 {
  if (!(density > 0.0)) {
    return MAX_SIGMA;
  }
  let spacing_px = inverseSqrt(density) / g.params2.y;
  return clamp(CROWDED_SPACING_FRACTION * spacing_px, MIN_SIGMA, MAX_SIGMA);
}

// Half the sprite's side in pixels: never above 5 x 8 + 1.5 = 41.5.
fn sprite_extent(sigma: f32) -> f32 {
  return 5.0 * sigma + 1.5;
}

// The sprite is nothing beyond its extent, so one triangle around that
// circle draws it: on a driver that renders on the CPU, each triangle is set
// up and sorted on one thread, and near the galaxy's centre a hundred
// thousand stars are drawn at once. The corners of the equilateral triangle
// whose inscribed circle has radius 1.
fn sprite_corner(vi: u32) -> vec2<f32> {
  if (vi == 0u) {
    return vec2<f32>(0.0, 2.0);
  }
  return vec2<f32>(select(-1.7320508, 1.7320508, vi == 2u), -1.0);
}

// True where every direction within `reach` radians of the unit direction u
// lies inside the cone (unit axis cover.xyz, half-angle cover.w) that a black
// hole's lensing draws opaque later in the pass (star_cover.h on the CPU).
fn covered(u: vec3<f32>, reach: f32, cover: vec4<f32>) -> bool {
  if (!(cover.w > 0.0)) {
    return false;
  }
  let angle = atan2(length(cross(u, cover.xyz)), dot(u, cover.xyz));
  return angle + reach < cover.w;
}

// The most a pixel of the target spans, in radians: a pixel of the image
// plane at the focal length, which no direction's angle exceeds.
fn pixel_reach() -> f32 {
  let aspect = g.screen.x / g.screen.y;
  return 2.0 * g.params2.z * max(g.screen.w, aspect * g.screen.z);
}

fn culled() -> StarOut {
  var out: StarOut;
  out.pos = vec4<f32>(0.0, 0.0, -2.0, 1.0);
  out.q = vec2<f32>(0.0);
  out.col = vec3<f32>(0.0);
  out.sigma = 1.0;
  return out;
}

@vertex
fn vs_main(@builtin(vertex_index) vi: u32, @builtin(instance_index) ii: u32, star: StarIn) -> StarOut {
  // The star whose planetary system is active is drawn as a body instead.
  if (i32(ii) == i32(g.cam_stars.w)) {
    return culled();
  }
  let rel = star.pos_lum.xyz - g.cam_stars.xyz;
  let d2 = max(dot(rel, rel), 1e-12);
  let excess = g.params2.x - star_magnitude(star.pos_lum.w, d2);
  if (!(excess > 0.0)) {
    return culled();
  }
  let b = star_intensity(excess) * g.params.w * g.params.z;
  if (!(b >= MIN_BRIGHTNESS)) {
    return culled();
  }
  var sigma = min(sprite_sigma(b), crowded_sigma(star.color.w));
  var col = star.color.rgb * b;
  // Into a target smaller than planned: the planned spread at the target's
  // scale, never below its narrowest, and the star's light kept whole.
  let k = target_scale(g.screen);
  if (k < 1.0) {
    let planned = sigma * k;
    sigma = max(planned, MIN_SIGMA);
    col *= (planned / sigma) * (planned / sigma);
  }
  let extent = sprite_extent(sigma);
  let clip = g.view_proj * vec4<f32>(rel, 1.0);
  if (clip.w <= 0.0) {
    return culled();
  }
  // Its light ends `extent` pixels out; one more pixel for the rasteriser.
  if (covered(normalize(rel), (extent + 1.0) * pixel_reach(), g.star_cover)) {
    return culled();
  }
  // The same size in pixels whatever the distance: the offset is scaled by w.
  let c = sprite_corner(vi);
  let offset = c * extent * vec2<f32>(2.0 * g.screen.z, 2.0 * g.screen.w) * clip.w;
  var out: StarOut;
  out.pos = vec4<f32>(clip.xy + offset, 0.0, clip.w);
  out.q = c * extent;
  out.col = col;
  out.sigma = sigma;
  return out;
}

@fragment
fn fs_main(v: StarOut) -> @location(0) vec4<f32> {
  let r2 = dot(v.q, v.q);
  let r = sqrt(r2);
  let s2 = v.sigma * v.sigma;
  let core = exp(-r2 / (2.0 * s2));
  let halo = 0.03 / (1.0 + r2 / s2);
  let extent = sprite_extent(v.sigma);
  let value = (core + halo) * (1.0 - smoothstep(0.55 * extent, extent, r));
  // Alpha 0: the additive blend keeps the target's alpha.
  return vec4<f32>(v.col * value, 0.0);
}
