#include "game/content/hud_rig_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "game/content/paint.h"
#include "platform/assets.h"

using namespace sf;

namespace {

// Straight-alpha "src over dst".
Color over(Color dst, Color src) {
  float a = src.a + dst.a * (1 - src.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float s, float d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
  return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
}

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Distance from p to the segment a-b.
float segment(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// A rounded square button face: dark glass with a light rim, so it reads over sky, sand and snow.
Color buttonFace(float x, float y, float size) {
  float h = size / 2, r = size * 0.22f;
  float qx = std::abs(x - h) - (h - 2 - r), qy = std::abs(y - h) - (h - 2 - r);
  float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  Color c{0, 0, 0, 0};
  c = over(c, withAlpha(Color(0.06f, 0.09f, 0.11f, 0.62f), paint::cover(d)));
  c = over(c, withAlpha(Color(0.92f, 0.96f, 0.94f, 0.9f), paint::cover(std::abs(d + 1.5f) - 1.5f)));
  return c;
}

}  // namespace

void registerHudRigTextures() {
  // Radar disc: dark glass, two range rings, faint cross hairs, a bright rim and a north tick at
  // the top. Mostly see-through inside, as the blips are drawn beneath it.
  paint::texture("hud_radar_bg", 256, 256, [](float x, float y) {
    const float c = 128, R = 124;
    float dx = x - c, dy = y - c, r = std::hypot(dx, dy);
    Color col{0, 0, 0, 0};
    col = over(col, withAlpha(Color(0.03f, 0.10f, 0.08f, 0.32f), paint::cover(r - R)));
    Color line{0.55f, 1.0f, 0.7f, 0.35f};
    float rings = std::min(std::abs(r - R / 3), std::abs(r - 2 * R / 3)) - 0.8f;
    float cross = std::min(std::abs(dx), std::abs(dy)) - 0.6f;
    col = over(col, withAlpha(line, paint::cover(std::min(rings, r < R ? cross : 1e9f))));
    // The rim: dark outside, light inside, so its edge shows on snow and on dark sea.
    col = over(col, withAlpha(Color(0, 0, 0, 0.7f), paint::cover(std::abs(r - (R + 1.5f)) - 1.5f)));
    col = over(col, withAlpha(Color(0.7f, 1.0f, 0.8f, 0.95f), paint::cover(std::abs(r - (R - 1.5f)) - 1.4f)));
    // North tick: a small triangle on the rim, pointing outward.
    float tx = std::abs(dx), ty = y;  // top is y = 0
    float tri = std::max(ty - 18.0f, tx - (18.0f - ty) * 0.55f);
    col = over(col, withAlpha(Color(1.0f, 0.85f, 0.25f, 1), paint::cover(std::max(tri, 2.0f - ty))));
    return col;
  });
  // Blip: a red dot with a dark rim. Large, as the radar draws it at its size divided by the
  // radar's scale.
  paint::texture("hud_radar_blip", 64, 64, [](float x, float y) {
    float r = std::hypot(x - 32, y - 32);
    Color col = withAlpha(Color(0, 0, 0, 0.8f), paint::cover(r - 30));
    return over(col, withAlpha(Color(1.0f, 0.28f, 0.18f, 1), paint::cover(r - 22)));
  });
  // Heading arrow at the radar's centre, pointing up.
  paint::texture("hud_radar_arrow", 20, 24, [](float x, float y) {
    // A chevron: tip at the top, two wings and a notch at the bottom.
    const float tip = 2, base = 21, notch = 16, half = 8;
    const float m = 10;  // middle
    float left = segment(x, y, m, tip, m - half, base), right = segment(x, y, m, tip, m + half, base);
    float nl = segment(x, y, m - half, base, m, notch), nr = segment(x, y, m + half, base, m, notch);
    float edge = std::min({left, right, nl, nr});
    // Inside: between the two outer edges and above the notch lines.
    auto side = [](float px, float py, float ax, float ay, float bx, float by) {
      return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    bool inside = side(x, y, m, tip, m - half, base) < 0 && side(x, y, m, tip, m + half, base) > 0 &&
                  side(x, y, m - half, base, m, notch) < 0 && side(x, y, m + half, base, m, notch) > 0;
    float sd = inside ? -edge : edge;  // signed distance to the chevron's outline
    Color col = withAlpha(Color(0, 0, 0, 0.85f), paint::cover(sd - 2.0f));
    return over(col, withAlpha(Color(1, 1, 1, 1), paint::cover(sd)));
  });
  // Old-style pause button: two bars.
  paint::texture("hud_button_pause", 96, 96, [](float x, float y) {
    Color c = buttonFace(x, y, 96);
    float bar = std::min(std::max(std::abs(x - 36) - 7, std::abs(y - 48) - 24),
                         std::max(std::abs(x - 60) - 7, std::abs(y - 48) - 24));
    return over(c, withAlpha(Color(1, 1, 1, 1), paint::cover(bar)));
  });
  // Old-style exit button: a cross.
  paint::texture("hud_button_exit", 96, 96, [](float x, float y) {
    Color c = buttonFace(x, y, 96);
    float d = std::min(segment(x, y, 30, 30, 66, 66), segment(x, y, 66, 30, 30, 66)) - 6;
    return over(c, withAlpha(Color(1, 1, 1, 1), paint::cover(d)));
  });
}
