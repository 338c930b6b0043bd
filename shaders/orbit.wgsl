// Orbit paths and markers: a line list of camera-relative vertices whose
// premultiplied colours add onto the HDR image. Only the direction of a
// vertex counts, so any unit will do.

@group(0) @binding(0) var<uniform> g: Globals;

struct LIn {
  @location(0) pos: vec4<f32>,
  @location(1) color: vec4<f32>,
};

struct LineOut {
  @builtin(position) pos: vec4<f32>,
  @location(0) color: vec4<f32>,
};

@vertex
fn vs_main(v: LIn) -> LineOut {
  let clip = g.view_proj * vec4<f32>(v.pos.xyz, 1.0);
  // Depth 0 must lie within [0, w]: the rasteriser's clip against w removes
  // the part of a segment behind the camera.
  var out: LineOut;
  out.pos = vec4<f32>(clip.xy, 0.0, clip.w);
  out.color = v.color;
  return out;
}

@fragment
fn fs_main(v: LineOut) -> @location(0) vec4<f32> {
  return vec4<f32>(v.color.rgb, 0.0);
}
