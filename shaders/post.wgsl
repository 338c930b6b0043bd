// Post-processing: the bloom chain's down and up steps, and the output pass
// that tone-maps the HDR image mixed with the bloom, darkens the corners,
// encodes sRGB when the target does not, and dithers.
//
// Every pass draws one triangle covering its target; uv runs from the top-left
// corner (0, 0) to the bottom-right (1, 1).

struct Post {
  // xy: sampling step in u and v; z: bloom strength (output passes);
  // w: 1 on the first down step, which tames fireflies.
  texel: vec4<f32>,
  // x: 1 when this pass encodes sRGB itself; y: vignette strength;
  // z: dither phase (fraction of the frame time); w: tone-mapping operator
  // (0 ACES, 1 AgX, 2 Reinhard, 3 Uncharted 2; anything else ACES).
  params: vec4<f32>,
};

@group(0) @binding(0) var<uniform> post: Post;
@group(0) @binding(1) var src_tex: texture_2d<f32>;
@group(0) @binding(2) var src_smp: sampler;
@group(0) @binding(3) var bloom_tex: texture_2d<f32>;

const LUMA: vec3<f32> = vec3<f32>(0.2126, 0.7152, 0.0722);

struct VOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) uv: vec2<f32>,
};

@vertex
fn vs_main(@builtin(vertex_index) vi: u32) -> VOut {
  let x = f32((vi << 1u) & 2u);
  let y = f32(vi & 2u);
  var out: VOut;
  out.pos = vec4<f32>(2.0 * x - 1.0, 2.0 * y - 1.0, 0.0, 1.0);
  out.uv = vec2<f32>(x, 1.0 - y);
  return out;
}

// The largest finite value of the half-float images. Additive draws that pass
// it leave an infinite texel in "hdr": a light too bright to hold, read as
// this value, the brightest texel there is. A NaN texel holds no light at
// all and reads as black; read as bright, one such pixel would show white
// and bloom into a wide glow. Either one taken into a filtered sample or a
// sum unread would make NaN of the whole (infinity times a weight of 0,
// infinity over infinity in the tone curves), which the bloom chain then
// spreads.
const HALF_MAX: f32 = 65504.0;

// True for a NaN channel. Read from the bits: a comparison may be folded away
// by a compiler that takes every float to be a number.
fn is_nan(c: vec3<f32>) -> vec3<bool> {
  return (bitcast<vec3<u32>>(c) & vec3<u32>(0x7fffffffu)) > vec3<u32>(0x7f800000u);
}

fn held_value(c: vec3<f32>) -> vec3<f32> {
  return select(clamp(c, vec3<f32>(-HALF_MAX), vec3<f32>(HALF_MAX)), vec3<f32>(0.0), is_nan(c));
}

fn is_finite(c: vec3<f32>) -> bool {
  return all((bitcast<vec3<u32>>(c) & vec3<u32>(0x7fffffffu)) < vec3<u32>(0x7f800000u));
}

// The filtered sample of src_tex at uv. When it is not finite, the four
// texels that the filter weighs are read one by one, each as held_value, and
// weighed as the filter does (clamped to the edge): next to an infinite texel
// the filter's own weight of 0 would give NaN where its neighbour is dark.
fn smp(uv: vec2<f32>) -> vec3<f32> {
  let c = textureSampleLevel(src_tex, src_smp, uv, 0.0).rgb;
  if (is_finite(c)) {
    return c;
  }
  let size = vec2<i32>(textureDimensions(src_tex, 0));
  let p = uv * vec2<f32>(size) - 0.5;
  let base = vec2<i32>(floor(p));
  let f = p - floor(p);
  let last = size - vec2<i32>(1);
  let x0 = clamp(base.x, 0, last.x);
  let x1 = clamp(base.x + 1, 0, last.x);
  let y0 = clamp(base.y, 0, last.y);
  let y1 = clamp(base.y + 1, 0, last.y);
  let top = mix(held_value(textureLoad(src_tex, vec2<i32>(x0, y0), 0).rgb),
                held_value(textureLoad(src_tex, vec2<i32>(x1, y0), 0).rgb), f.x);
  let bottom = mix(held_value(textureLoad(src_tex, vec2<i32>(x0, y1), 0).rgb),
                   held_value(textureLoad(src_tex, vec2<i32>(x1, y1), 0).rgb), f.x);
  return mix(top, bottom, f.y);
}

// Weight that keeps one very bright texel from dominating its group.
fn karis(c: vec3<f32>) -> f32 {
  return 1.0 / (1.0 + dot(c, LUMA));
}

// Thirteen bilinear taps over a 4 x 4 texel footprint of the level above.
@fragment
fn fs_down(v: VOut) -> @location(0) vec4<f32> {
  let t = post.texel.xy;
  let uv = v.uv;
  let a = smp(uv + t * vec2<f32>(-2.0, -2.0));
  let b = smp(uv + t * vec2<f32>(0.0, -2.0));
  let c = smp(uv + t * vec2<f32>(2.0, -2.0));
  let d = smp(uv + t * vec2<f32>(-2.0, 0.0));
  let e = smp(uv);
  let f = smp(uv + t * vec2<f32>(2.0, 0.0));
  let g = smp(uv + t * vec2<f32>(-2.0, 2.0));
  let h = smp(uv + t * vec2<f32>(0.0, 2.0));
  let i = smp(uv + t * vec2<f32>(2.0, 2.0));
  let j = smp(uv + t * vec2<f32>(-1.0, -1.0));
  let k = smp(uv + t * vec2<f32>(1.0, -1.0));
  let l = smp(uv + t * vec2<f32>(-1.0, 1.0));
  let m = smp(uv + t * vec2<f32>(1.0, 1.0));

  var result: vec3<f32>;
  if (post.texel.w > 0.5) {
    let g0 = (a + b + d + e) * 0.25;
    let g1 = (b + c + e + f) * 0.25;
    let g2 = (d + e + g + h) * 0.25;
    let g3 = (e + f + h + i) * 0.25;
    let g4 = (j + k + l + m) * 0.25;
    let w0 = karis(g0);
    let w1 = karis(g1);
    let w2 = karis(g2);
    let w3 = karis(g3);
    let w4 = karis(g4);
    result = (0.125 * (g0 * w0 + g1 * w1 + g2 * w2 + g3 * w3) + 0.5 * g4 * w4) /
             (0.125 * (w0 + w1 + w2 + w3) + 0.5 * w4);
    // Limited by scaling, not per channel: a clipped channel would turn a
    // bright orange star's bloom yellow.
    result = result * min(1.0, 400.0 / max(max(result.r, result.g), max(result.b, 1e-6)));
  } else {
    result = 0.125 * e + 0.03125 * (a + c + g + i) + 0.0625 * (b + d + f + h) + 0.125 * (j + k + l + m);
  }
  return vec4<f32>(max(result, vec3<f32>(0.0)), 1.0);
}

// A 3 x 3 tent over the smaller level, added onto this one by the pipeline.
@fragment
fn fs_up(v: VOut) -> @location(0) vec4<f32> {
  let t = post.texel.xy;
  let uv = v.uv;
  var sum = 4.0 * smp(uv);
  sum += 2.0 * (smp(uv + vec2<f32>(t.x, 0.0)) + smp(uv - vec2<f32>(t.x, 0.0)) +
                smp(uv + vec2<f32>(0.0, t.y)) + smp(uv - vec2<f32>(0.0, t.y)));
  sum += smp(uv + vec2<f32>(t.x, t.y)) + smp(uv + vec2<f32>(-t.x, t.y)) + smp(uv + vec2<f32>(t.x, -t.y)) +
         smp(uv + vec2<f32>(-t.x, -t.y));
  return vec4<f32>(sum / 16.0, 1.0);
}

// Narkowicz's fit of the ACES filmic curve.
fn aces(x: vec3<f32>) -> vec3<f32> {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), vec3<f32>(0.0), vec3<f32>(1.0));
}

// Reinhard on luminance, so hues keep their ratios.
fn reinhard(c: vec3<f32>) -> vec3<f32> {
  return clamp(c / (1.0 + dot(c, LUMA)), vec3<f32>(0.0), vec3<f32>(1.0));
}

fn uncharted2_curve(x: vec3<f32>) -> vec3<f32> {
  let A = 0.15;
  let B = 0.50;
  let C = 0.10;
  let D = 0.20;
  let E = 0.02;
  let F = 0.30;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}

// Input scaled by 2, white point 11.2.
fn uncharted2(c: vec3<f32>) -> vec3<f32> {
  return clamp(uncharted2_curve(2.0 * c) / uncharted2_curve(vec3<f32>(11.2)), vec3<f32>(0.0), vec3<f32>(1.0));
}

fn agx(c: vec3<f32>) -> vec3<f32> {
  let inset = mat3x3<f32>(
      vec3<f32>(0.842479062253094, 0.0423282422610123, 0.0423756549057051),
      vec3<f32>(0.0784335999999992, 0.878468636469772, 0.0784336),
      vec3<f32>(0.0792237451477643, 0.0791661274605434, 0.879142973793104));
  let outset = mat3x3<f32>(
      vec3<f32>(1.19687900512017, -0.0528968517574562, -0.0529716355144438),
      vec3<f32>(-0.0980208811401368, 1.15190312990417, -0.0980434501171241),
      vec3<f32>(-0.0990297440797205, -0.0989611768448433, 1.15107367264116));
  var x = inset * max(c, vec3<f32>(1e-10));
  x = clamp((log2(x) + 12.47393) / (4.026069 + 12.47393), vec3<f32>(0.0), vec3<f32>(1.0));
  let x2 = x * x;
  let x4 = x2 * x2;
  x = 15.5 * x4 * x2 - 40.14 * x4 * x + 31.96 * x4 - 6.868 * x2 * x + 0.4298 * x2 + 0.1191 * x - 0.00232;
  x = outset * x;
  // The curve's output is display-encoded; the steps after it want linear values.
  return pow(clamp(x, vec3<f32>(0.0), vec3<f32>(1.0)), vec3<f32>(2.2));
}

// Operator op: 1 AgX, 2 Reinhard, 3 Uncharted 2, anything else ACES.
fn tone(c: vec3<f32>, op: i32) -> vec3<f32> {
  if (op == 1) {
    return agx(c);
  } else if (op == 2) {
    return reinhard(c);
  } else if (op == 3) {
    return uncharted2(c);
  }
  return aces(c);
}

fn srgb_encode(c: vec3<f32>) -> vec3<f32> {
  let high = 1.055 * pow(max(c, vec3<f32>(0.0)), vec3<f32>(1.0 / 2.4)) - 0.055;
  return select(high, 12.92 * c, c <= vec3<f32>(0.0031308));
}

@fragment
fn fs_tonemap(v: VOut) -> @location(0) vec4<f32> {
  let hdr = smp(v.uv);
  let bloom = textureSampleLevel(bloom_tex, src_smp, v.uv, 0.0).rgb;
  // The bloom replaces a fraction of the image; it is not added on top.
  var c = max(mix(hdr, bloom, post.texel.z), vec3<f32>(0.0));

  // Per channel, a colour whose brightest channels run into the curve's
  // shoulder turns toward yellow and white: an orange star would read lemon
  // yellow. From where the curves bend (0.4) to well into the shoulder (1) the
  // colour comes to keep its own ratios instead, scaled by the curve's value
  // for its brightest channel.
  let op = i32(post.params.w + 0.5);
  let m = max(c.r, max(c.g, c.b));
  let kept = c / max(m, 1e-6) * tone(vec3<f32>(m), op).r;
  c = mix(tone(c, op), kept, smoothstep(0.4, 1.0, m));

  let d = v.uv - vec2<f32>(0.5);
  c = c * (1.0 - post.params.y * dot(d, d));

  if (post.params.x > 0.5) {
    c = srgb_encode(c);
  }

  // Half a step of noise against banding, after the encoding.
  let n = fract(sin(dot(v.pos.xy, vec2<f32>(12.9898, 78.233)) + post.params.z) * 43758.5453) - 0.5;
  c = c + vec3<f32>(n / 255.0);
  return vec4<f32>(c, 1.0);
}
