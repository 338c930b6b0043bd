#pragma once
// Names in the 3-D scene: the bodies of the active system, the bright named
// stars nearby and the notable deep-sky objects, each beside its projected
// position, and the ring with the name around the selection. Painted first in
// the pass, so all other UI lies on top.
#include <span>

#include "sim/sim.h"
#include "ui/draw_list.h"

namespace orvessa {

// Body, star and deep-sky labels while the setting `labels` is on (deep-sky
// ones also need `deep_sky`); the selection marker whenever something is
// selected. W, H: the viewport in pixels; s: the UI scale, not capped by the
// window size. `candidates` is brought up to date with the star list first.
// No name is written where it would cross one of the `panels` (what the
// interface covers: the HUD's text blocks and lines, the bottom bar and every
// open window) or another name, and none for an object hidden by a body of
// the active system or whose name would lie on the disc of a body nearer
// than itself. A star's name stands beside its sprite, clear of its glow.
// Where names would cross, bodies keep
// theirs before stars and stars before deep-sky objects; within a kind the
// followed body and then the larger body on screen, the brighter star or
// deep-sky object keeps its name. The selection's name comes first of all,
// and a name is written once however many objects carry it.
void draw_scene_labels(const Sim& sim, StarLabelCandidates& candidates, UiDrawList& list, float W, float H, float s,
                       std::span<const UiRect> panels = {});

// The most labels of each kind in one frame.
inline constexpr size_t MAX_STAR_LABELS = 81;
inline constexpr size_t MAX_DEEP_SKY_LABELS = 41;

}  // namespace orvessa
