// The looks of the named Solar System bodies. Colours are linear RGB.
#include "astro/solar_system_tables.h"

namespace orvessa {

// names, relief (m), colours 0-2, sea level, clouds, cloud colour, city lights, ice caps, craters
const std::array<BodyLookRow, BODY_LOOK_COUNT> BODY_LOOKS = {{
    {"Mercury", 4000, {{{0.3f, 0.28f, 0.26f}, {0.45f, 0.43f, 0.4f}, {0.6f, 0.58f, 0.55f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 1.0f},
    {"Venus", 8000, {{{0.55f, 0.4f, 0.25f}, {0.7f, 0.55f, 0.35f}, {0.8f, 0.7f, 0.5f}}}, 0.0f, 1.0f, {0.95f, 0.85f, 0.62f}, 0.0f, 0.0f, 0.0f},
    {"Earth", 8800, {{{0.1f, 0.22f, 0.07f}, {0.42f, 0.36f, 0.22f}, {0.4f, 0.37f, 0.33f}}}, 0.56f, 0.55f, {1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, 0.0f},
    {"Mars", 21000, {{{0.36f, 0.17f, 0.08f}, {0.62f, 0.32f, 0.16f}, {0.72f, 0.5f, 0.34f}}}, 0.0f, 0.05f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.7f, 0.4f},
    {"Jupiter", 0, {{{0.8f, 0.68f, 0.52f}, {0.62f, 0.4f, 0.25f}, {0.93f, 0.9f, 0.84f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f},
    {"Saturn", 0, {{{0.86f, 0.78f, 0.58f}, {0.72f, 0.6f, 0.4f}, {0.92f, 0.88f, 0.72f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f},
    {"Uranus", 0, {{{0.62f, 0.84f, 0.88f}, {0.55f, 0.78f, 0.84f}, {0.7f, 0.88f, 0.9f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f},
    {"Neptune", 0, {{{0.25f, 0.42f, 0.85f}, {0.2f, 0.33f, 0.75f}, {0.55f, 0.68f, 0.95f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f},
    {"Pluto", 3000, {{{0.45f, 0.32f, 0.22f}, {0.78f, 0.7f, 0.6f}, {0.95f, 0.93f, 0.9f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.3f, 0.3f},
    {"Moon", 6000, {{{0.1f, 0.1f, 0.1f}, {0.19f, 0.185f, 0.18f}, {0.3f, 0.29f, 0.28f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 1.0f},
    {"Phobos, Deimos, Ganymede, Callisto, Iapetus, Oberon, Charon", 3000, {{{0.2f, 0.19f, 0.18f}, {0.38f, 0.36f, 0.33f}, {0.6f, 0.58f, 0.55f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.9f},
    {"Io", 5000, {{{0.55f, 0.45f, 0.12f}, {0.85f, 0.78f, 0.35f}, {0.95f, 0.92f, 0.7f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f},
    {"Europa", 800, {{{0.55f, 0.42f, 0.3f}, {0.8f, 0.75f, 0.68f}, {0.92f, 0.9f, 0.86f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f},
    {"Mimas, Enceladus, Tethys, Dione, Rhea, Miranda, Titania, Triton", 3000, {{{0.55f, 0.55f, 0.58f}, {0.8f, 0.8f, 0.82f}, {0.95f, 0.95f, 0.97f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.9f},
    {"Titan", 1000, {{{0.3f, 0.2f, 0.1f}, {0.45f, 0.33f, 0.18f}, {0.6f, 0.48f, 0.3f}}}, 0.0f, 1.0f, {0.85f, 0.6f, 0.25f}, 0.0f, 0.0f, 0.0f},
    {"Metis, Adrastea, Thebe, Himalia, Elara, Hyperion, Phoebe, Puck, Umbriel, Proteus, Nereid, Pallas, Hygiea, Juno, Psyche, Eros, Bennu, Apophis, Ryugu, Itokawa", 4000, {{{0.1f, 0.1f, 0.1f}, {0.22f, 0.21f, 0.2f}, {0.4f, 0.38f, 0.36f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 1.0f},
    {"Amalthea", 8000, {{{0.3f, 0.12f, 0.08f}, {0.5f, 0.25f, 0.15f}, {0.65f, 0.4f, 0.28f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 1.0f},
    {"Prometheus, Pandora, Epimetheus, Janus, Ariel, Styx, Nix, Kerberos, Hydra, Vesta, Eris, Haumea, Quaoar, Orcus", 3000, {{{0.5f, 0.5f, 0.52f}, {0.75f, 0.75f, 0.77f}, {0.93f, 0.93f, 0.95f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.8f},
    {"Ceres", 6000, {{{0.12f, 0.12f, 0.12f}, {0.22f, 0.21f, 0.2f}, {0.38f, 0.37f, 0.36f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 1.0f},
    {"Makemake, Gonggong, Sedna", 2500, {{{0.45f, 0.22f, 0.14f}, {0.65f, 0.38f, 0.25f}, {0.82f, 0.6f, 0.45f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.5f},
}};

// `find_look` falls back to this for names with a slash or starting with "Hale-Bopp" that no table
// row lists. The empty name list matches nothing, which is harmless because the row is returned
// directly and stands outside `BODY_LOOKS`. Zero relief means `body_terrain` reports no terrain,
// so the 0.4 crater strength stays in the appearance and does not reach the terrain entry.
const BodyLookRow COMET_LOOK = {"", 0, {{{0.04f, 0.04f, 0.04f}, {0.08f, 0.075f, 0.07f}, {0.16f, 0.15f, 0.14f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.4f};

// The last resort of `find_look`, for a name that is neither listed nor comet-like. All three
// palette entries are the same mid grey, so blending between them gives no colour variation. A
// pack colour map can still apply: it sets the map slot and replaces the middle colour, while the
// relief remains 0 because 0 x 0.15 is 0.
const BodyLookRow DEFAULT_LOOK = {"", 0, {{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}}, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f};

// The gas giants' tops are eight scale heights.
// name, top (m), Rayleigh scale height (m), Mie scale height (m), Rayleigh beta (/m), Mie beta (/m), Mie colour
const std::array<AtmosphereRow, ATMOSPHERE_COUNT> ATMOSPHERES = {{
    {"Venus", {250000, 15900, 10000, {4e-05f, 3.2e-05f, 2e-05f}, 2.5e-05f, {1.0f, 0.85f, 0.55f}}},
    {"Earth", {100000, 8000, 1200, {5.8e-06f, 1.35e-05f, 3.31e-05f}, 4e-06f, {1.0f, 1.0f, 1.0f}}},
    {"Mars", {80000, 11100, 11100, {1.99e-06f, 1.36e-06f, 5.8e-07f}, 6e-06f, {1.0f, 0.72f, 0.45f}}},
    {"Jupiter", {216000, 27000, 27000, {2.2e-06f, 3e-06f, 5e-06f}, 1e-06f, {1.0f, 0.95f, 0.9f}}},
    {"Saturn", {472000, 59000, 59000, {1.6e-06f, 2.2e-06f, 3.6e-06f}, 1e-06f, {1.0f, 0.95f, 0.9f}}},
    {"Uranus", {221600, 27700, 27700, {3e-06f, 6e-06f, 7e-06f}, 1e-06f, {1.0f, 0.95f, 0.9f}}},
    {"Neptune", {157600, 19700, 19700, {2e-06f, 4.5e-06f, 9e-06f}, 1e-06f, {1.0f, 0.95f, 0.9f}}},
    {"Titan", {600000, 40000, 60000, {3e-06f, 2.2e-06f, 1.1e-06f}, 1.2e-05f, {1.0f, 0.65f, 0.25f}}},
}};

// name, inner radius (m), outer radius (m), opacity, colour
const std::array<RingRow, RING_COUNT> RINGS = {{
    {"Saturn", {74500000, 136780000, 0.85f, {0.85f, 0.78f, 0.66f}}},
    {"Uranus", {41800000, 51150000, 0.15f, {0.5f, 0.5f, 0.5f}}},
}};

// A complete `BodyAppearance` rather than a table row, so it does not pass through
// `body_appearance` and gets neither a seed from a row number nor a pack map. The lambda is called
// on the spot, which lets a const object be filled field by field.
const BodyAppearance SPACECRAFT_LOOK = [] {
  BodyAppearance look;
  // With zero relief `body_terrain` reports no terrain whatever surface kind the body carries.
  look.relief_m = 0.0;
  // One fixed seed, so bodies given this look unchanged share the same noise. It falls between the
  // values `body_appearance` makes from whole seed numbers: 49 gives 6.923 and 50 gives 7.06.
  look.seed = 7.0f;
  // From dark to light: a neutral grey, then two tones with more red than blue, which read as
  // slightly warm.
  look.colours = {{{0.55f, 0.55f, 0.55f}, {0.75f, 0.72f, 0.62f}, {0.92f, 0.9f, 0.85f}}};
  // From here to the craters the values equal the defaults in `BodyAppearance`; writing them out
  // keeps this look the same if those defaults change.
  look.sea_level = 0.0f;
  look.cloud_coverage = 0.0f;
  look.cloud_colour = {1.0f, 1.0f, 1.0f};
  look.city_lights = 0.0f;
  look.ice_caps = 0.0f;
  look.craters = 0.0f;
  // Atmosphere, ring and map slot are still empty at this point, which means airless, ringless and
  // drawn with the procedural surface.
  return look;
}();

}  // namespace orvessa
