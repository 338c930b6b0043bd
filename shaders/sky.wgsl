// The sky: every pixel of the HDR image takes the galaxy cube along its view
// ray, times the sky gain. It replaces whatever the image held (alpha 1).

@group(0) @binding(0) var<uniform> g: Globals;
@group(0) @binding(1) var sky_tex: texture_cube<f32>;
@group(0) @binding(2) var sky_smp: sampler;

struct SkyOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) ndc: vec2<f32>,
};

// The world direction through a point of the screen (normalised device coordinates).
fn view_dir(ndc: vec2<f32>) -> vec3<f32> {
  let h = g.inv_view_proj * vec4<f32>(ndc, 0.5, 1.0);
  return normalize(h.xyz / h.w);
}

@vertex
fn vs_main(@builtin(vertex_index) vi: u32) -> SkyOut {
  let p = fullscreen_pos(vi);
  var out: SkyOut;
  out.pos = vec4<f32>(p, 0.0, 1.0);
  out.ndc = p;
  return out;
}

@fragment
fn fs_main(v: SkyOut) -> @location(0) vec4<f32> {
  let col = textureSampleLevel(sky_tex, sky_smp, view_dir(v.ndc), 0.0).rgb;
  return vec4<f32>(col * g.params.z, 1.0);
}
