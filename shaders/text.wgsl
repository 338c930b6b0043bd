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

// The cell's coverage at `local`, filtered bilinearly without reaching into
// the neighbouring cells.
fn glyph_coverage(g: i32, local: vec2<f32>) -> f32 {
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
  let u = local * cell - vec2<f32>(0.5, 0.5);
  let f = fract(u);
  let base = vec2<i32>(floor(u));
  let x0 = clamp(base.x + ox, ox, ox + cw - 1);
  let x1 = clamp(base.x + 1 + ox, ox, ox + cw - 1);
  let y0 = clamp(base.y + oy, oy, oy + ch - 1);
  let y1 = clamp(base.y + 1 + oy, oy, oy + ch - 1);
  let top = mix(atlas_texel(x0, y0), atlas_texel(x1, y0), f.x);
  let bottom = mix(atlas_texel(x0, y1), atlas_texel(x1, y1), f.x);
  return mix(top, bottom, f.y);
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
    a = glyph_coverage(i32(gi), v.local);
  }
  let al = a * v.color.a;
  return vec4<f32>(v.color.rgb * al, al);
}
