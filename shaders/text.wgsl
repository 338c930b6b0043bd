// The HUD: one instanced quad per GIn record, drawn over the tone-mapped
// image. An instance is a glyph of the baked font, a solid rectangle or an
// anti-aliased ring; the output is premultiplied alpha.

struct Hud {
  screen: vec4<f32>,  // surface width, height (pixels), 1 / width, 1 / height
  atlas: vec4<f32>,   // atlas width, height, cell width, cell height (texels)
};

@group(0) @binding(0) var<uniform> hud: Hud;
// The font's coverage bytes, four to a word, little-endian.
@group(0) @binding(1) var<storage, read> atlas: array<u32>;

struct VOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) local: vec2<f32>,                         // 0..1 across the rectangle
  @location(1) @interpolate(flat) glyph: vec4<f32>,
  @location(2) color: vec4<f32>,
  @location(3) @interpolate(flat) size: vec2<f32>,       // pixels
};

@vertex
fn vs_main(@builtin(vertex_index) vi: u32, @location(0) rect: vec4<f32>, @location(1) glyph: vec4<f32>,
           @location(2) color: vec4<f32>) -> VOut {
  // Six vertices, two triangles: (0, 1, 2) and (0, 2, 3).
  var corner = vi;
  if (vi == 3u) {
    corner = 0u;
  } else if (vi == 4u) {
    corner = 2u;
  } else if (vi == 5u) {
    corner = 3u;
  }
  let cx = select(0.0, 1.0, corner == 1u || corner == 2u);
  let cy = select(0.0, 1.0, corner == 2u || corner == 3u);
  let p = rect.xy + vec2<f32>(cx, cy) * rect.zw;
  var out: VOut;
  // y grows downwards on screen.
  out.pos = vec4<f32>(2.0 * p.x * hud.screen.z - 1.0, 1.0 - 2.0 * p.y * hud.screen.w, 0.0, 1.0);
  out.local = vec2<f32>(cx, cy);
  out.glyph = glyph;
  out.color = color;
  out.size = rect.zw;
  return out;
}

// Coverage 0..1 of one atlas texel; 0 outside the atlas.
fn atlas_texel(x: i32, y: i32) -> f32 {
  let w = i32(hud.atlas.x);
  let h = i32(hud.atlas.y);
  if (x < 0 || y < 0 || x >= w || y >= h) {
    return 0.0;
  }
  let i = u32(y * w + x);
  let word = atlas[i >> 2u];
  return f32((word >> ((i & 3u) * 8u)) & 0xffu) / 255.0;
}

// Coverage 0..1 of the four texels from (x, y) to the right, from the two
// words that hold them. They may run past either end of the atlas's row (the
// caller weighs those texels 0); bytes outside the atlas read 0.
fn atlas_four(x: i32, y: i32) -> vec4<f32> {
  let i = y * i32(hud.atlas.x) + x;
  let w = i >> 2u;  // the word of texel x, rounded down for a negative i
  let words = i32(arrayLength(&atlas));
  var lo = 0u;
  var hi = 0u;
  if (w >= 0 && w < words) {
    lo = atlas[w];
  }
  if (w + 1 >= 0 && w + 1 < words) {
    hi = atlas[w + 1];
  }
  let shift = u32(i & 3) * 8u;
  var four = lo;
  if (shift != 0u) {
    four = (lo >> shift) | (hi << (32u - shift));
  }
  return unpack4x8unorm(four);
}

// The cell's coverage over the pixel at `local` whose footprint is `size`
// pixels for the whole cell: the mean of the texels under the footprint,
// each weighted by the share of it that the footprint covers, with nothing
// from the neighbouring cells. The HUD draws its text smaller than the atlas
// (a 15-pixel line from 34-texel cells); one bilinear tap per pixel would
// then fall between the strokes and drop some, and S would read as 5. A
// footprint is at least one texel wide, which at the atlas size or larger is
// the bilinear filter.
fn glyph_coverage(g: i32, local: vec2<f32>, size: vec2<f32>) -> f32 {
  let cell = hud.atlas.zw;
  let cols = i32(hud.atlas.x / cell.x);
  let rows = i32(hud.atlas.y / cell.y);
  if (g >= cols * rows) {
    return 0.0;  // no such cell: the atlas ends before it
  }
  let cw = i32(cell.x);
  let ch = i32(cell.y);
  let ox = (g % cols) * cw;
  let oy = (g / cols) * ch;
  // Texels per pixel, at most the whole cell (a glyph smaller than a pixel).
  let span = clamp(cell / max(size, vec2<f32>(1e-6, 1e-6)), vec2<f32>(1.0, 1.0), cell);
  let lo = local * cell - 0.5 * span;
  let hi = lo + span;
  let first = vec2<i32>(floor(lo));
  var sum = 0.0;
  if (span.x <= 3.0 && span.y <= 3.0) {
    // The interface's text sizes: at most four texels a side, taken as a
    // fixed four by four block, two word loads a row, whose texels outside
    // the footprint or the cell weigh nothing. On the software driver this
    // costs less than one bilinear tap's four guarded loads did, and far
    // less than the loop below.
    var wx = vec4<f32>(0.0);
    var wy = vec4<f32>(0.0);
    for (var k = 0; k < 4; k++) {
      let x = first.x + k;
      let y = first.y + k;
      if (x >= 0 && x < cw) {
        wx[k] = max(min(hi.x, f32(x + 1)) - max(lo.x, f32(x)), 0.0);
      }
      if (y >= 0 && y < ch) {
        wy[k] = max(min(hi.y, f32(y + 1)) - max(lo.y, f32(y)), 0.0);
      }
    }
    for (var j = 0; j < 4; j++) {
      sum += wy[j] * dot(wx, atlas_four(ox + first.x, oy + first.y + j));
    }
  } else {
    let x0 = max(first.x, 0);
    let x1 = min(i32(ceil(hi.x)), cw);
    let y0 = max(first.y, 0);
    let y1 = min(i32(ceil(hi.y)), ch);
    for (var y = y0; y < y1; y++) {
      let wy = min(hi.y, f32(y + 1)) - max(lo.y, f32(y));
      for (var x = x0; x < x1; x++) {
        let wx = min(hi.x, f32(x + 1)) - max(lo.x, f32(x));
        sum += wx * wy * atlas_texel(ox + x, oy + y);
      }
    }
  }
  return sum / (span.x * span.y);
}

@fragment
fn fs_main(v: VOut) -> @location(0) vec4<f32> {
  let gi = v.glyph.x;
  var a = 1.0;
  if (gi < -1.5) {
    // A ring centred on radius rad: opaque within half the thickness of it,
    // fading over one more pixel.
    let p = (v.local - vec2<f32>(0.5, 0.5)) * v.size;
    let r = length(p);
    let thickness = v.glyph.y;
    let rad = min(v.size.x, v.size.y) * 0.5 - thickness;
    a = 1.0 - smoothstep(thickness * 0.5, thickness * 0.5 + 1.0, abs(r - rad));
  } else if (gi >= -0.5) {
    a = glyph_coverage(i32(gi), v.local, v.size);
  }
  let al = a * v.color.a;
  return vec4<f32>(v.color.rgb * al, al);
}
