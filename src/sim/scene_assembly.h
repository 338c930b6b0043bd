#pragma once
// Everything the renderer draws this frame, prepared in the simulation state:
// the eye adaptation and sky gain, the request to refresh the sky cube, the
// scene and deep-sky uniforms, and the body and orbit-line lists. The star
// instances arrive with each star set, made on the streamer thread.
#include "sim/sim.h"

namespace orvessa {

// The exposure target, and whether the black-hole rule (camera within 2000
// radii of a black-hole root) applies. The target follows the light of the
// active system's root (its irradiance, or a black hole's disc) and is no
// more than the metered exposure of the stars and sky on screen.
struct ExposureTarget {
  double target = 0.0;
  bool black_hole_near = false;
};

ExposureTarget exposure_target(const Sim& sim);

// The exposure at which the stars and the sky on screen (`shown_sky`, none
// a black sky) meet the meter's key, at most the highest exposure.
double metered_exposure(const Sim& sim);

// View-projection of the camera's rotation (the camera at the origin): an
// infinite reversed-depth perspective with near plane 0.001, column-major.
render::Mat4f view_projection(const Quat& orientation, double fov, double aspect);

// The inverse by cofactors in 32-bit floats; all zero when the determinant's
// magnitude is not above 1e-30.
render::Mat4f invert_matrix(const render::Mat4f& m);

// Runs every step once; dt is the frame time in seconds.
void assemble_scene(Sim& sim, double dt);

}  // namespace orvessa
