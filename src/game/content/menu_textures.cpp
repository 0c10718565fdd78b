#include "game/content/menu_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "game/content/level_pictures.h"
#include "game/content/paint.h"
#include "platform/assets.h"

using namespace sf;

namespace {

// Signed distance to a rounded rectangle of size w x h with corner radius r (negative inside).
float roundedBox(float x, float y, float w, float h, float r) {
  float qx = std::abs(x - w / 2) - (w / 2 - r), qy = std::abs(y - h / 2) - (h / 2 - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

}  // namespace

void registerMenuTextures() {
  // Buttons: white (the widget's colour tints them), lighter at the top, with a thin bright rim.
  paint::texture("ui_button", 200, 48, [](float x, float y) {
    float d = roundedBox(x, y, 200, 48, 12);
    float shade = 1.0f - 0.22f * (y / 48);
    float rim = paint::cover(std::abs(d + 1.2f) - 0.8f);
    float v = std::min(1.0f, shade + 0.35f * rim);
    return Color(v, v, v, paint::cover(d));
  });
  // Cards and dialogs: dark glass with a faint outline.
  paint::texture("ui_card", 256, 192, [](float x, float y) {
    float d = roundedBox(x, y, 256, 192, 14);
    float rim = paint::cover(std::abs(d + 1.5f) - 0.9f);
    float g = 0.10f + 0.05f * (1 - y / 192);
    return Color(g + 0.5f * rim, g + 0.55f * rim, g + 0.6f * rim, paint::cover(d) * (0.82f + 0.18f * rim));
  });
  // A padlock, white.
  paint::texture("ui_lock", 64, 64, [](float x, float y) {
    float body = roundedBox(x - 14, y - 28, 36, 28, 5);
    float ring = std::abs(std::hypot(x - 32, y - 28) - 11) - 3.2f;
    if (y > 28) ring = 1e9f;
    float hole = std::hypot(x - 32, y - 40) - 3.5f;
    float d = std::min(body, ring);
    d = std::max(d, -hole);
    return Color(1, 1, 1, paint::cover(d));
  });
  // A five-pointed star, white with a darker rim: the results' stars (tinted lit or dim).
  paint::texture("ui_star", 48, 48, [](float x, float y) {
    const float cx = 24, cy = 25.5f, outer = 21, inner = 8.6f, kPi = 3.14159265f, sector = kPi / 5;
    // Folded into one half of one spike, the star's edge is the line from the spike's point
    // (0, outer) to the inner corner at angle `sector`.
    const float px = x - cx, py = cy - y;
    float a = std::fmod(std::atan2(px, py) + 2 * kPi, 2 * sector);
    if (a > sector) a = 2 * sector - a;
    const float r = std::hypot(px, py), qx = r * std::sin(a), qy = r * std::cos(a);
    const float dx = inner * std::sin(sector), dy = inner * std::cos(sector) - outer;
    const float inside = (qx * dy - (qy - outer) * dx) / std::hypot(dx, dy);  // distance in from the edge
    const float rim = paint::cover(std::abs(inside - 1.4f) - 1.0f);
    const float v = 1 - 0.35f * rim;
    return Color(v, v, v, paint::cover(-inside));
  });
  // A shade that fades out toward its right edge, behind the menu's left column.
  paint::texture("ui_shade", 512, 4, [](float x, float) {
    float t = std::clamp((x - 430) / 82, 0.0f, 1.0f);
    return Color(1, 1, 1, 1 - t * t * (3 - 2 * t));
  });
  // Damage flash, one image per screen edge: solid red in the image's outer half (placed beyond
  // the screen edge, whatever the window's shape) fading to clear in its inner half.
  auto edge = [](float u) {
    float t = std::clamp((u - 0.5f) / 0.5f, 0.0f, 1.0f);
    float a = 1 - t * t * (3 - 2 * t);
    return Color(1, 0.12f, 0.08f, a);
  };
  paint::texture("ui_damage_left", 128, 4, [edge](float x, float) { return edge(x / 128); });
  paint::texture("ui_damage_right", 128, 4, [edge](float x, float) { return edge(1 - x / 128); });
  paint::texture("ui_damage_top", 4, 128, [edge](float, float y) { return edge(y / 128); });
  paint::texture("ui_damage_bottom", 4, 128, [edge](float, float y) { return edge(1 - y / 128); });
  // The fifth flash rings the health bar: a cue where the player looks when hit, and a fraction of
  // the cost of tinting the whole screen, which a software rasteriser pays for every frame it fades.
  paint::texture("ui_damage_glow", 64, 16, [](float x, float y) {
    // Distance outside the bar's box (the texture less 6 x 4 pixels each side), in texels.
    float dx = std::max(std::abs(x - 32) - 26, 0.0f), dy = std::max(std::abs(y - 8) - 4, 0.0f);
    float d = std::min(std::sqrt(dx * dx + dy * dy) / 4, 1.0f);
    float a = d > 0 ? 1 - d * d * (3 - 2 * d) : 0.35f;
    return Color(1, 0.15f, 0.08f, a);
  });
  registerLevelPictures();
}
