#pragma once
// Records the renderer uploads to GPU buffers. Plain structs whose sizes and
// offsets are the buffer formats of the shaders (WGSL layout, every field a
// vec4<f32> or a column-major mat4x4<f32>), checked below. The CPU writes them
// byte for byte, so a field added here must be added to the WGSL declaration at
// the same place.
//
// Sections: scene uniform; scene instances; deep sky; galaxy faces;
// post-processing; HUD.
#include <array>
#include <cstddef>

namespace orvessa::render {

using Vec4f = std::array<float, 4>;
// Column-major: element [4 * column + row].
using Mat4f = std::array<float, 16>;

// ---- Scene uniform -----------------------------------------------------------

// "globals": shared by the sky, stars, orbit, body and deep-sky shaders
// (group 0 binding 0). Positions are camera-relative, so 32-bit floats suffice.
struct Globals {
  Mat4f view_proj;      // projection x camera rotation, camera at the origin; infinite reversed-depth perspective
  Mat4f inv_view_proj;  // inverse of view_proj; zero when it has none
  Vec4f cam_stars;      // camera relative to the star list's origin (light-years); index of the hidden star, -1 none
  Vec4f screen;         // "hdr" width, height (pixels), 1 / width, 1 / height; zw are the target's own
                        // where the renderer draws it smaller than planned (target_scale in the prelude)
  Vec4f params;         // time mod 3600 s; exposure; sky gain; star brightness
  Vec4f params2;        // magnitude limit 8; angle of one pixel (rad); tan(fov_y / 2); terrain + 4 x atmosphere quality
  Vec4f star_cover{};   // the cone a black hole covers opaque (star_cover.h): unit axis (world); half-angle (rad), 0 none
};
static_assert(sizeof(Globals) == 208);
static_assert(offsetof(Globals, view_proj) == 0);
static_assert(offsetof(Globals, inv_view_proj) == 64);
static_assert(offsetof(Globals, cam_stars) == 128);
static_assert(offsetof(Globals, screen) == 144);
static_assert(offsetof(Globals, params) == 160);
static_assert(offsetof(Globals, params2) == 176);
static_assert(offsetof(Globals, star_cover) == 192);

// ---- Scene instances -----------------------------------------------------------

// One resolved star (vertex buffer "stars", stride 32, per instance).
struct StarIn {
  Vec4f pos_lum;  // position relative to the star list's origin (light-years); luminosity (solar)
  Vec4f color;    // linear colour of the star's light; stars of its set brighter than magnitude 8 per steradian (0: not counted)
};
static_assert(sizeof(StarIn) == 32);
static_assert(offsetof(StarIn, pos_lum) == 0);
static_assert(offsetof(StarIn, color) == 16);

// One line vertex (vertex buffer "lines", stride 32, per vertex, a line list).
struct LIn {
  Vec4f pos;    // camera-relative position in any unit (only the direction counts); unused
  Vec4f color;  // premultiplied RGBA, display-referred
};
static_assert(sizeof(LIn) == 32);
static_assert(offsetof(LIn, pos) == 0);
static_assert(offsetof(LIn, color) == 16);

// One body drawn as a ray-traced impostor (storage buffer "bodies", group 0
// binding 1 of the body shader). R is the body's radius; "local" is the body's
// own frame, where it is the unit sphere with its spin axis along +Y.
struct Body {
  Vec4f center;     // unit direction camera -> centre (world); distance / bound radius
  Vec4f info;       // bound radius / R; kind (SurfaceKind, + 0.5 then truncated); noise seed; angular radius (pixels)
  Vec4f rot0;       // world-to-local rotation row 0; |o|^2 - 1 with o the camera in R units (double precision)
  Vec4f rot1;       // row 1; camera distance / R
  Vec4f rot2;       // row 2; animation time (s, simulation time mod 1e6)
  Vec4f cam;        // camera position, local frame, R units; relief / R
  Vec4f light;      // unit direction to the lighting star, local; irradiance x exposure
  Vec4f light_col;  // lighting star's colour; its angular radius seen from the body (rad)
  Vec4f col0;       // palette colour 0 (stars: surface colour); sea level 0..1
  Vec4f col1;       // palette colour 1 (also the point image's tint); cloud coverage 0..1
  Vec4f col2;       // palette colour 2; ice caps 0..1
  Vec4f atmo0;      // atmosphere top / R (<= 0: none); Rayleigh scale height / R; Mie scale height / R; Mie coefficient x R
  Vec4f atmo1;      // Rayleigh coefficients x R (r, g, b); city lights 0..1
  Vec4f atmo2;      // Mie colour (r, g, b); crater strength
  Vec4f ring;       // inner / R; outer / R; opacity; 0 none, 1 procedural, 2 from the ring map
  Vec4f ring_col;   // ring colour (r, g, b); ring albedo
  Vec4f extra;      // surface or disc radiance x exposure; temperature or step count; point sigma (px); map slot + 1
  Vec4f cloud_col;  // cloud colour (r, g, b); point-image brightness on the star-sprite scale
  Vec4f occ0;       // centre of eclipsing body 0 (local, R units); its radius / R, <= 0 none
  Vec4f occ1;       // the same for eclipsing body 1
};
static_assert(sizeof(Body) == 320);
static_assert(offsetof(Body, center) == 0);
static_assert(offsetof(Body, info) == 16);
static_assert(offsetof(Body, rot0) == 32);
static_assert(offsetof(Body, rot1) == 48);
static_assert(offsetof(Body, rot2) == 64);
static_assert(offsetof(Body, cam) == 80);
static_assert(offsetof(Body, light) == 96);
static_assert(offsetof(Body, light_col) == 112);
static_assert(offsetof(Body, col0) == 128);
static_assert(offsetof(Body, col1) == 144);
static_assert(offsetof(Body, col2) == 160);
static_assert(offsetof(Body, atmo0) == 176);
static_assert(offsetof(Body, atmo1) == 192);
static_assert(offsetof(Body, atmo2) == 208);
static_assert(offsetof(Body, ring) == 224);
static_assert(offsetof(Body, ring_col) == 240);
static_assert(offsetof(Body, extra) == 256);
static_assert(offsetof(Body, cloud_col) == 272);
static_assert(offsetof(Body, occ0) == 288);
static_assert(offsetof(Body, occ1) == 304);

// ---- Deep sky ----------------------------------------------------------------

// The body shader's reading of a record's kind, i32(info.y + 0.5); from 10
// up it draws a black hole.
inline int body_kind(const Body& b) { return static_cast<int>(b.info[1] + 0.5f); }
inline bool black_hole(const Body& b) { return body_kind(b) >= 10; }

// One deep-sky sprite of the "deep sky" pass (vertex buffer, stride 64, per instance).
struct Inst {
  Vec4f pos_r;     // position relative to the Sun (light-years, galactic axes); radius in light-years
  Vec4f u1_kind;   // first in-plane unit axis (major axis); shape code as a float
  Vec4f u2_ratio;  // second unit axis (galaxies tilted to their seen axis ratio); axis ratio b/a
  Vec4f params;    // radiance; seed 0-999; barred flag 0 or 1; 0
};
static_assert(sizeof(Inst) == 64);
static_assert(offsetof(Inst, pos_r) == 0);
static_assert(offsetof(Inst, u1_kind) == 16);
static_assert(offsetof(Inst, u2_ratio) == 32);
static_assert(offsetof(Inst, params) == 48);

// "dso uniform" (group 0 binding 1 of the deep-sky shader).
struct DsoU {
  Vec4f cam;     // camera relative to the Sun (light-years, galactic axes); brightness gain, <= 0 hides all
  Vec4f params;  // minimum sprite size (pixels); 0; 0; 0
};
static_assert(sizeof(DsoU) == 32);
static_assert(offsetof(DsoU, cam) == 0);
static_assert(offsetof(DsoU, params) == 16);

// ---- Galaxy faces ------------------------------------------------------------

// "face uniform": one per cube face (group 0 binding 0 of the galaxy shader).
struct Face {
  Vec4f right;   // world direction of the face's +x; 1 when distant galaxies are drawn
  Vec4f up;      // world direction of the face's +y; 1 when real deep-sky galaxies are shown as sprites
  Vec4f fwd;     // world direction through the face centre; 0
  Vec4f cam;     // camera position (light-years, galactocentric); resolved-star radius (light-years)
  Vec4f params;  // brightness; dust amount 1; ray-march steps; seed (faces started mod 997)
};
static_assert(sizeof(Face) == 80);
static_assert(offsetof(Face, right) == 0);
static_assert(offsetof(Face, up) == 16);
static_assert(offsetof(Face, fwd) == 32);
static_assert(offsetof(Face, cam) == 48);
static_assert(offsetof(Face, params) == 64);

// ---- Post-processing ---------------------------------------------------------

// "post uniform": one per bloom or output step (group 0 binding 0 of the post shader).
struct Post {
  Vec4f texel;   // sampling step u, v; bloom strength (output steps); 1 on the first down step
  Vec4f params;  // 1 when the shader encodes sRGB; vignette; dither phase; tone-mapping operator
};
static_assert(sizeof(Post) == 32);
static_assert(offsetof(Post, texel) == 0);
static_assert(offsetof(Post, params) == 16);

// ---- HUD ---------------------------------------------------------------------

// One HUD instance (vertex buffer "glyphs", stride 48, per instance).
struct GIn {
  Vec4f rect;   // left, top (pixels from the window's top-left), width, height
  Vec4f glyph;  // glyph cell 0-111, -1 solid rectangle, -2 ring; ring thickness (pixels); 0; 0
  Vec4f color;  // straight (not premultiplied) RGBA
};
static_assert(sizeof(GIn) == 48);
static_assert(offsetof(GIn, rect) == 0);
static_assert(offsetof(GIn, glyph) == 16);
static_assert(offsetof(GIn, color) == 32);

// "hud uniform" (group 0 binding 0 of the text shader).
struct Hud {
  Vec4f screen;  // surface width, height (pixels), 1 / width, 1 / height
  Vec4f atlas;   // atlas width, height, cell width, cell height (texels)
};
static_assert(sizeof(Hud) == 32);
static_assert(offsetof(Hud, screen) == 0);
static_assert(offsetof(Hud, atlas) == 16);

}  // namespace orvessa::render
