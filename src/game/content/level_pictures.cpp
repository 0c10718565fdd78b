/*
 * Draws a small card picture for each campaign level, texel by texel, from signed-distance shapes,
 * gradients and a hash. Registration first adds clear textures under the levels' names; painting
 * later looks them up, picks a painter by the level's picture name in the catalogue, and fills the
 * image in place. Each painter is a function of the texel position alone, laying shapes from back
 * to front, so the order of its calls decides what hides what. Painting skips a level whose
 * texture is not registered, so registration has to come first, with the catalogue already filled.
 */
#include "game/content/level_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/content/paint.h"
#include "game/state/MissionCatalogue.h"
#include "platform/assets.h"

using namespace sf;

namespace {

// Both the texture size and the coordinate space of the painters, whose positions are mostly plain
// numbers chosen for 128 x 72. Changing these resizes the canvas without scaling what is drawn on
// it.
constexpr float W = 128, H = 72;

// The clamp matters: callers pass gradients that run past 0..1, such as a depth ratio plus a
// shading offset. Alpha is blended too, but the painters' alpha is replaced when the card is
// finished.
Color mix(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
// Lays `top` over `c` where the shape covers (coverage 0..1).
Color over(Color c, Color top, float coverage) { return mix(c, top, coverage); }
// Smoothstep: 0 up to e0, 1 from e1, with a level slope at both ends. The two edges must differ,
// as their difference is the divisor.
float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
// A cheap hash in [0, 1) for stars, sparkles and windows.
float hash(float x, float y) {
  // Repeatable for the same input, so a picture has no frame-to-frame or run-time randomness.
  // Callers floor the coordinates first to give a whole cell one value.
  float h = std::sin(x * 12.9898f + y * 78.233f) * 43758.5453f;
  return h - std::floor(h);
}
float cover(float d) { return paint::cover(d); }
// Negative inside, zero on the edge, positive outside, as with the other shapes here. That sign
// lets std::min join shapes and std::max intersect them before one call to cover.
float box(float x, float y, float x0, float y0, float x1, float y1) {
  return std::max({x0 - x, x - x1, y0 - y, y - y1});
}
float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// A triangle pointing up: apex (cx, top), base from cx - w to cx + w at `base`.
float spike(float x, float y, float cx, float top, float w, float base) {
  // Below the base only the vertical distance counts. Above it the half width grows linearly from
  // the apex: with top 16, base 22 and w 2.2, it is 1.1 at y = 19. The top must lie above the
  // base, or the division breaks down.
  if (y > base) return y - base;
  float half = w * (y - top) / (base - top);
  return std::max(std::abs(x - cx) - half, top - y);
}

// The exponent holds the top colour longer: halfway down, only about 0.38 of the horizon colour is
// mixed in. Below horizonY the clamp leaves the plain horizon colour, so pictures without a sea
// can use this as their whole background.
Color sky(float y, Color top, Color horizon, float horizonY) { return mix(top, horizon, std::pow(std::clamp(y / horizonY, 0.0f, 1.0f), 1.4f)); }

// The sea below the horizon: darker toward the viewer, with glints.
Color sea(float x, float y, float horizon, Color far, Color near, float glint) {
  // 0 at the horizon and 1 at the bottom edge of the picture; y grows downward throughout.
  float t = (y - horizon) / (H - horizon);
  Color c = mix(far, near, t);
  // Swell lines across the view, and a few glints on their crests.
  float swell = std::sin(y * 1.9f + std::sin(x * 0.08f + y * 0.3f) * 2.2f);
  c = mix(c, Color(c.r * 1.25f, c.g * 1.2f, c.b * 1.15f, 1), 0.25f * smooth(0.3f, 1.0f, swell));
  // Glints sit in cells two texels wide and one high, on the crests only, in roughly one cell of
  // five.
  if (swell > 0.85f && hash(std::floor(x / 2), std::floor(y)) > 0.8f) c = mix(c, Color(1, 1, 1, 1), glint * 0.6f);
  return c;
}

// A green island with a sandy rim, rising out of the sea at `base`.
Color island(Color c, float x, float y, float cx, float base, float w, float h) {
  // Runs from -1 to 1 across the island. Beyond that the parabola below would go negative and put
  // the ridge under the waterline, hence the early return.
  float u = (x - cx) / w;
  if (std::abs(u) >= 1) return c;
  // A parabola roughened by a sine. At the centre the sine is zero, so the height there is 0.85 h:
  // an island of h = 12 rises 10.2 texels.
  float top = base - h * (1 - u * u) * (0.85f + 0.15f * std::sin(u * 9));
  float d = top - y;  // negative inside (below the ridge)
  // The product of two coverages intersects them: below the ridge and above the waterline.
  float inside = cover(d) * cover(y - base - 0.5f);
  // The comparison counts as 0 or 1, so the right half is shaded darker.
  Color land = mix(Color(0.22f, 0.5f, 0.2f, 1), Color(0.12f, 0.34f, 0.14f, 1), (y - top) / h + 0.3f * (u > 0));
  if (y > base - 2.2f) land = Color(0.86f, 0.78f, 0.55f, 1);
  return over(c, land, inside);
}

// A grey warship seen side-on: hull, superstructure, mast.
Color ship(Color c, float x, float y, float cx, float base, float len, Color grey) {
  // The second term cuts the right end along a slant, making an overhanging bow: it stops 4 texels
  // short of the box's end at the waterline, but only 0.4 short at the top of the hull.
  float hull = std::max(box(x, y, cx - len / 2, base - 3, cx + len / 2, base), (x - (cx + len / 2 - 4)) - (base - y) * 1.2f);
  float deck = box(x, y, cx - len * 0.15f, base - 7, cx + len * 0.1f, base - 3);
  float mast = box(x, y, cx - 0.6f, base - 12, cx + 0.6f, base - 6);
  return over(c, grey, cover(std::min({hull, deck, mast})));
}

Color pine(Color c, float x, float y, float cx, float base, float h, bool snowy) {
  float w = h * 0.32f;
  float d = 1e9f;
  // Three overlapping tiers, widening downward. Each tip is 0.22 h below the last, while the bases
  // drop by 0.12 h, so no gap opens between them.
  for (int k = 0; k < 3; ++k) {
    float top = base - h + k * h * 0.22f, b = base - h * 0.25f - (2 - k) * h * 0.12f;
    d = std::min(d, spike(x, y, cx, top, w * (0.6f + 0.2f * k), b));
  }
  d = std::min(d, box(x, y, cx - 0.8f, base - h * 0.3f, cx + 0.8f, base));
  Color green(0.08f, 0.24f, 0.16f, 1);
  // The band repeats every 0.22 h from the treetop, the same step as the tier tips, so snow
  // gathers at each tip. The hash whitens about half of the texels there.
  if (snowy && hash(std::floor(x), std::floor(y)) > 0.5f && std::fmod(y - (base - h), h * 0.22f) < 1.6f) green = Color(0.92f, 0.95f, 1, 1);
  return over(c, green, cover(d));
}

// A small aircraft silhouette (jet: swept wings) centred at (cx, cy).
Color jet(Color c, float x, float y, float cx, float cy, float s, Color col) {
  float body = box(x, y, cx - 4 * s, cy - 0.5f * s, cx + 4 * s, cy + 0.5f * s);
  // A diamond clipped to a narrow strip just behind the centre. The tail is on the left, so the
  // aircraft points right.
  float wing = std::max(std::abs(x - cx + 0.5f * s) * 0.6f + std::abs(y - cy) - 2.6f * s, std::abs(x - cx + 0.5f * s) - 1.4f * s);
  float tail = box(x, y, cx - 4 * s, cy - 2 * s, cx - 3 * s, cy);
  return over(c, col, cover(std::min({body, wing, tail})));
}
Color helicopter(Color c, float x, float y, float cx, float cy, float s, Color col) {
  float body = circle(x, y, cx, cy, 2.2f * s);
  float boom = box(x, y, cx - 7 * s, cy - 0.5f * s, cx, cy + 0.4f * s);
  float rotor = box(x, y, cx - 6 * s, cy - 3.2f * s, cx + 6 * s, cy - 2.7f * s);
  float mast = box(x, y, cx - 0.3f * s, cy - 3 * s, cx + 0.3f * s, cy - 1.5f * s);
  return over(c, col, cover(std::min({body, boom, rotor, mast})));
}

// About 1.5 percent of the texels become stars. Brightness follows how far the hash exceeds the
// threshold and fades toward upTo: a hash of 0.9925 gives half strength at y = 0 and a quarter
// halfway down.
Color stars(Color c, float x, float y, float upTo) {
  float h = hash(std::floor(x), std::floor(y));
  if (y < upTo && h > 0.985f) c = mix(c, Color(1, 1, 0.95f, 1), (h - 0.985f) / 0.015f * (1 - y / upTo));
  return c;
}

// --- the ten places --------------------------------------------------------------------------
Color seaPicture(float x, float y) {
  const float hz = 34;
  Color c = y < hz ? sky(y, Color(0.2f, 0.45f, 0.82f, 1), Color(0.78f, 0.88f, 0.96f, 1), hz)
                   : sea(x, y, hz, Color(0.2f, 0.5f, 0.72f, 1), Color(0.06f, 0.25f, 0.45f, 1), 0.8f);
  c = over(c, Color(1, 1, 1, 0.9f), cover(std::hypot((x - 30) * 0.35f, y - 12) - 3) * 0.6f);  // a cloud
  c = over(c, Color(1, 1, 1, 0.9f), cover(std::hypot((x - 40) * 0.4f, y - 10) - 3) * 0.6f);
  c = island(c, x, y, 28, hz + 1, 24, 12);
  c = island(c, x, y, 96, hz + 1, 16, 7);
  return ship(c, x, y, 70, hz + 12, 26, Color(0.36f, 0.4f, 0.44f, 1));
}

Color desertPicture(float x, float y) {
  Color c = sky(y, Color(0.42f, 0.62f, 0.86f, 1), Color(0.98f, 0.88f, 0.66f, 1), 36);
  c = over(c, Color(1, 0.97f, 0.82f, 1), cover(circle(x, y, 100, 14, 6)));
  // Dunes, far to near: each ridge a slow wave, lit on one side.
  const float ridge[3] = {34, 46, 58}, amp[3] = {4, 6, 7}, freq[3] = {0.07f, 0.05f, 0.06f};
  const Color sand[3] = {Color(0.86f, 0.66f, 0.42f, 1), Color(0.9f, 0.7f, 0.42f, 1), Color(0.95f, 0.76f, 0.46f, 1)};
  // Each dune is filled from its ridge to the bottom of the picture, so the far one must be drawn
  // first.
  for (int k = 0; k < 3; ++k) {
    float ph = x * freq[k] + k * 1.7f;
    float top = ridge[k] - amp[k] * std::sin(ph);
    if (y > top) {
      // A positive cosine means the ridge climbs to the right; those slopes get full light and the
      // others 78 percent.
      float lit = std::cos(ph) > 0 ? 1.0f : 0.78f;
      c = over(c, Color(sand[k].r * lit, sand[k].g * lit, sand[k].b * lit, 1), cover(top - y + 0.5f));
    }
  }
  // A tank on the near dune.
  float tank = std::min(box(x, y, 30, 56, 44, 60), box(x, y, 34, 53, 41, 56));
  tank = std::min(tank, box(x, y, 41, 54, 50, 55));
  return over(c, Color(0.36f, 0.32f, 0.22f, 1), cover(tank));
}

Color cityPicture(float x, float y) {
  Color c = sky(y, Color(0.32f, 0.24f, 0.48f, 1), Color(0.98f, 0.62f, 0.34f, 1), 48);
  c = over(c, Color(1, 0.86f, 0.6f, 1), cover(circle(x, y, 64, 44, 9)) * 0.8f);
  // Skyline: houses, two domes and three minarets in sandstone, then the city wall.
  float d = 1e9f;
  for (int k = 0; k < 9; ++k) {
    // The height depends on the house number, not the texel, so it is the same for every texel of
    // a house: 8 to 14 above y = 50.
    float x0 = float(k) * 15 - 4, hgt = 8 + 6 * hash(float(k), 3);
    d = std::min(d, box(x, y, x0, 50 - hgt, x0 + 12, 60));
  }
  // Each dome is a circle standing on a box as wide as its diameter, which carries it down to the
  // wall.
  d = std::min({d, circle(x, y, 46, 40, 9), box(x, y, 37, 40, 55, 60), circle(x, y, 86, 43, 6), box(x, y, 80, 43, 92, 60)});
  for (float mx : {28.0f, 60.0f, 104.0f}) d = std::min({d, box(x, y, mx - 1.6f, 22, mx + 1.6f, 60), spike(x, y, mx, 16, 2.2f, 22)});
  Color stone = mix(Color(0.72f, 0.5f, 0.34f, 1), Color(0.5f, 0.32f, 0.24f, 1), (y - 30) / 30);
  c = over(c, stone, cover(d));
  // Windows are picked by 3 x 3 cells, about one in five, and lit in one quarter of the cell.
  // Requiring d < -1 keeps them off the outline of the buildings.
  float windows = (hash(std::floor(x / 3), std::floor(y / 3)) > 0.8f && d < -1 && std::fmod(x, 3) < 1.5f && std::fmod(y, 3) < 1.5f) ? 1 : 0;
  c = over(c, Color(1, 0.85f, 0.45f, 1), windows);
  float wall = box(x, y, -1, 60, W + 1, H + 1);
  // Battlements: in every 6 texels, 3 rise from y = 60 to y = 57.
  if (y < 61 && std::fmod(x, 6) > 3) wall = std::min(wall, box(x, y, -1, 57, W + 1, 61));
  return over(c, Color(0.62f, 0.42f, 0.28f, 1), cover(wall));
}

Color snowPicture(float x, float y, bool glacier) {
  Color c = sky(y, Color(0.5f, 0.62f, 0.78f, 1), Color(0.86f, 0.9f, 0.95f, 1), 30);
  // Mountains, white-capped.
  float m = 30 - 16 * std::max(0.0f, 1 - std::abs(x - 40) / 34) - 10 * std::max(0.0f, 1 - std::abs(x - 96) / 28);
  // White at the ridge, blue-grey about 14 texels below it. The extra 0.25 shades the slope to the
  // right of the first peak.
  if (y > m) c = over(c, mix(Color(0.96f, 0.97f, 1, 1), Color(0.56f, 0.64f, 0.76f, 1), (y - m) / 14 + 0.25f * (x > 40 && x < 74)), cover(m - y + 0.5f));
  float field = 40 + 2 * std::sin(x * 0.05f);
  if (y > field) c = mix(Color(0.9f, 0.93f, 0.98f, 1), Color(0.7f, 0.78f, 0.9f, 1), (y - field) / (H - field) * 0.7f + 0.2f * std::sin(x * 0.12f + y * 0.2f));
  if (glacier) {
    // Ice cliffs in blue, a convoy crossing the ice.
    float cliff = box(x, y, 84, 30, W + 1, 52) + 2 * std::sin(y * 0.9f);
    c = over(c, mix(Color(0.55f, 0.78f, 0.92f, 1), Color(0.3f, 0.5f, 0.72f, 1), (x - 84) / 44), cover(cliff));
    for (int k = 0; k < 3; ++k) c = over(c, Color(0.24f, 0.26f, 0.28f, 1), cover(box(x, y, 16 + k * 20, 55, 30 + k * 20, 60)));
  } else {
    // The offsets and sizes come from the tree's index alone; taking them from x or y would tear
    // the trees apart, since this runs afresh for each texel.
    for (int k = 0; k < 6; ++k) c = pine(c, x, y, 12 + k * 21 + 5 * std::sin(float(k)), 46 + float(k % 3) * 7, 16 + float(k % 2) * 4, true);
  }
  return c;
}

Color nightPicture(float x, float y, bool fortress) {
  const float hz = 40;
  Color c = y < hz ? stars(sky(y, Color(0.02f, 0.03f, 0.1f, 1), Color(0.1f, 0.14f, 0.3f, 1), hz), x, y, hz)
                   : sea(x, y, hz, Color(0.06f, 0.1f, 0.22f, 1), Color(0.01f, 0.03f, 0.08f, 1), 0.25f);
  c = over(c, Color(0.95f, 0.95f, 0.85f, 1), cover(circle(x, y, 104, 12, 5)));
  if (y > hz) {  // the moon's path on the water
    // The path widens by 0.35 texel for each one below the horizon; off is 0 on its axis and 1 at
    // its edge.
    float spread = 2 + (y - hz) * 0.35f, off = std::abs(x - 104) / spread;
    c = mix(c, Color(0.5f, 0.52f, 0.55f, 1), 0.35f * (1 - smooth(0.3f, 1.0f, off)));
    if (off < 1 && hash(std::floor(x / 2), std::floor(y)) > 0.6f) c = mix(c, Color(0.9f, 0.9f, 0.8f, 1), 0.6f * (1 - off));
  }
  float base = fortress ? std::min({box(x, y, 10, 26, 74, 44), box(x, y, 18, 18, 26, 26), box(x, y, 54, 16, 62, 26)})
                        : std::min({box(x, y, 20, 36, 70, 44), box(x, y, 40, 28, 52, 36), box(x, y, 48, 20, 49.5f, 28)});
  if (fortress && y < 28 && y > 24 && std::fmod(x, 5) > 2.5f) base = std::min(base, box(x, y, 10, 24, 74, 27));
  c = over(c, Color(0.08f, 0.09f, 0.12f, 1), cover(base));
  // Lights of the base: a row of yellow dots, and a red beacon.
  if (base < -0.5f && std::fmod(x, 4) < 1.2f && std::fmod(y, 5) < 1.2f && hash(std::floor(x / 4), std::floor(y / 5)) > 0.4f)
    c = Color(1, 0.86f, 0.4f, 1);
  // The beacon's position is matched by hand to the top of the right tower or the mast above, so
  // moving either means moving this too.
  c = over(c, Color(1, 0.2f, 0.15f, 1), cover(circle(x, y, fortress ? 58 : 48.7f, fortress ? 15 : 19, 1.3f)));
  if (fortress) {  // a searchlight sweeping the sky
    // The angle is measured from straight up, positive to the right, about the top of the left
    // tower. The beam leans 0.5 radian and fades to nothing 0.08 radian either side.
    float a = std::atan2(x - 22, 18 - y), beam = std::abs(a - 0.5f);
    if (y < 18 && beam < 0.08f) c = mix(c, Color(0.8f, 0.85f, 0.7f, 1), (0.08f - beam) / 0.08f * 0.4f);
    c = helicopter(c, x, y, 92, 26, 1.1f, Color(0.01f, 0.01f, 0.03f, 1));
  }
  return c;
}

Color carrierPicture(float x, float y) {
  const float hz = 36;
  Color c = y < hz ? sky(y, Color(0.3f, 0.52f, 0.84f, 1), Color(0.84f, 0.9f, 0.96f, 1), hz)
                   : sea(x, y, hz, Color(0.16f, 0.42f, 0.62f, 1), Color(0.04f, 0.2f, 0.38f, 1), 0.7f);
  // The carrier: a long flat deck, its island and a wake.
  float hull = std::max(box(x, y, 14, 44, 108, 52), (x - 100) - (52 - y) * 1.5f);
  float deck = box(x, y, 10, 42, 112, 44.5f);
  float isle = std::min(box(x, y, 78, 32, 88, 42), box(x, y, 82, 26, 83.5f, 32));
  c = over(c, Color(0.4f, 0.43f, 0.47f, 1), cover(std::min({hull, deck, isle})));
  // The wake trails at the stern, on the left, fading out by x = 30.
  if (y > 52 && y < 56 && x < 30) c = mix(c, Color(0.9f, 0.95f, 1, 1), 0.6f * (1 - x / 30));
  c = jet(c, x, y, 30, 16, 1.2f, Color(0.18f, 0.2f, 0.24f, 1));
  c = jet(c, x, y, 56, 24, 0.9f, Color(0.22f, 0.24f, 0.28f, 1));
  return jet(c, x, y, 96, 12, 1.0f, Color(0.2f, 0.22f, 0.26f, 1));
}

Color canyonPicture(float x, float y) {
  Color c = sky(y, Color(0.45f, 0.62f, 0.84f, 1), Color(0.98f, 0.84f, 0.62f, 1), 40);
  // Red rock walls closing in from both sides, banded.
  float left = 34 + 10 * std::sin(y * 0.18f) - y * 0.25f, right = 96 - 8 * std::sin(y * 0.21f + 1) + y * 0.2f;
  // Negative left of the left wall or right of the right wall, so one distance covers both and
  // leaves the gap open.
  float rock = std::min(x - left, right - x);
  Color band = mix(Color(0.72f, 0.34f, 0.18f, 1), Color(0.52f, 0.22f, 0.12f, 1), 0.5f + 0.5f * std::sin(y * 0.7f));
  c = over(c, band, cover(rock));
  float floor = 62 - 2 * std::sin(x * 0.1f);
  if (y > floor) c = over(c, Color(0.82f, 0.6f, 0.38f, 1), cover(floor - y + 0.5f));
  c = helicopter(c, x, y, 58, 28, 1.3f, Color(0.16f, 0.18f, 0.14f, 1));
  return helicopter(c, x, y, 80, 40, 0.9f, Color(0.18f, 0.2f, 0.16f, 1));
}

Color twinIslandsPicture(float x, float y) {
  const float hz = 38;
  Color c = y < hz ? sky(y, Color(0.24f, 0.5f, 0.84f, 1), Color(0.9f, 0.9f, 0.84f, 1), hz)
                   : sea(x, y, hz, Color(0.14f, 0.55f, 0.62f, 1), Color(0.04f, 0.28f, 0.4f, 1), 0.8f);
  c = island(c, x, y, 34, hz + 2, 22, 13);
  c = island(c, x, y, 92, hz + 2, 22, 11);
  // Palms on the islands.
  for (float px : {26.0f, 40.0f, 88.0f}) {
    float trunk = box(x, y, px - 0.6f, 20, px + 0.6f, hz);
    // Fronds droop 0.4 texel for each one away from the trunk, and are cut off 6 texels to either
    // side.
    float fronds = std::max(std::abs(y - 20 - std::abs(x - px) * 0.4f) - 1.0f, std::abs(x - px) - 6);
    c = over(c, Color(0.1f, 0.3f, 0.12f, 1), cover(std::min(trunk, fronds)));
  }
  c = jet(c, x, y, 64, 14, 1.1f, Color(0.2f, 0.22f, 0.26f, 1));
  c = helicopter(c, x, y, 110, 24, 0.9f, Color(0.18f, 0.2f, 0.18f, 1));
  return ship(c, x, y, 62, hz + 14, 22, Color(0.36f, 0.4f, 0.44f, 1));
}

// The pictures a campaign level may name.
struct Painter {
  const char* name;
  // Called once per texel filled, so it must depend on its arguments alone. The lambdas in the
  // table capture nothing, which is what lets them convert to this plain pointer.
  Color (*paint)(float x, float y);
};
const Painter kPainters[] = {
    {"sea", seaPicture},
    {"desert", desertPicture},
    {"city", cityPicture},
    {"snow", [](float x, float y) { return snowPicture(x, y, false); }},
    {"night", [](float x, float y) { return nightPicture(x, y, false); }},
    {"carrier", carrierPicture},
    {"canyon", canyonPicture},
    {"islands", twinIslandsPicture},
    {"glacier", [](float x, float y) { return snowPicture(x, y, true); }},
    {"fortress", [](float x, float y) { return nightPicture(x, y, true); }},
};

// Exact, case-sensitive match. The pointer leads into the constant table, so it stays valid for
// the whole run; null means an unknown name.
const Painter* painterOf(const std::string& name) {
  for (const Painter& p : kPainters)
    if (name == p.name) return &p;
  return nullptr;
}

}  // namespace

bool isLevelPicture(const std::string& name) { return painterOf(name) != nullptr; }

namespace {
std::string pictureNames() {
  std::string s;
  for (const Painter& p : kPainters) s += (s.empty() ? "" : ", ") + std::string(p.name);
  return s;
}
}  // namespace

// Levels count from 1, so level 3 gives "ui_level_3". Registration and painting both rely on this
// name to meet on the same texture.
std::string levelPictureName(int level) { return "ui_level_" + std::to_string(level); }

void registerLevelPictures() {
  for (int level = 1; level <= missions::levelCount(); ++level) {
    auto im = std::make_shared<Image>();
    im->name = levelPictureName(level);
    im->width = int(W);
    im->height = int(H);
    im->repeat = false;
    im->rgba.assign(size_t(W * H * 4), 0);  // clear until painted
    // Version 1 marks a texture still waiting to be painted; the painting pass skips anything
    // higher.
    im->version = 1;
    assets::addTexture(im);
  }
}

void paintLevelPictures() {
  for (int level = 1; level <= missions::levelCount(); ++level) {
    Texture im = assets::findTexture(levelPictureName(level));
    // The size check also leaves alone an image of other dimensions found under the same name,
    // since the painters assume W x H.
    if (!im || im->width != int(W) || im->height != int(H) || im->version > 1) continue;  // painted already
    const std::string& name = missions::level(level).picture;
    const Painter* painter = painterOf(name);
    if (!painter) {
      // The card then shows its colour alone.
      log::warning("campaign.json: levels[" + std::to_string(level - 1) + "].picture: no picture named \"" + name +
                   "\" (" + pictureNames() + ")");
      // Moves the image past the waiting state, so a later pass neither looks for the painter
      // again nor repeats the warning.
      im->version = 2;
      continue;
    }
    paint::fill(*im, [painter](float x, float y) {
      Color c = painter->paint(x, y);
      // Rounded corners and a soft darkening toward the edges, so the card's text reads on it.
      float qx = std::abs(x - W / 2) - (W / 2 - 7), qy = std::abs(y - H / 2) - (H / 2 - 7);
      // Signed distance to a rounded rectangle of radius 7. At the centre it is -29 - 7 = -36; at
      // (0.5, 0.5) it is about 9.2 - 7 = 2.2, outside the corner.
      float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - 7;
      // Full brightness in the middle, about 0.8 at the middle of the left edge and 0.65 toward
      // the corners.
      float shade = 1 - 0.35f * smooth(0.55f, 1.0f, std::hypot((x / W - 0.5f) * 1.6f, (y / H - 0.5f) * 1.8f));
      return Color(c.r * shade, c.g * shade, c.b * shade, cover(d));
    });
  }
}

void LevelPictures::onCreate() { paintLevelPictures(); }
