#include "game/content/hud_textures.h"

#include <cmath>
#include <functional>
#include <memory>

#include "game/content/paint.h"
#include "platform/assets.h"
#include "platform/render.h"
#include "platform/touch.h"

using namespace sf;

void registerHudTextures() {
  // Crosshair: a thin ring with four ticks and a centre dot, light green with a dark rim so it
  // reads over sky and sea alike.
  paint::texture("hud_crosshair", 64, 64, [](float x, float y) {
    float dx = x - 32, dy = y - 32, r = std::hypot(dx, dy);
    float ring = std::abs(r - 20) - 1.2f;
    float tickH = std::max(std::abs(dy) - 1.0f, std::abs(std::abs(dx) - 25) - 5.0f);
    float tickV = std::max(std::abs(dx) - 1.0f, std::abs(std::abs(dy) - 25) - 5.0f);
    float dot = r - 2.0f;
    float shape = std::min({ring, tickH, tickV, dot});
    float a = paint::cover(shape), rim = paint::cover(shape - 1.5f);
    return Color(0.55f * a + 0.05f, 1.0f * a + 0.1f * (1 - a), 0.55f * a + 0.05f, std::max(a, rim * 0.55f));
  });
  // Lock-on candidate: four corner brackets, each within its quarter's outer corner (ten by ten
  // texels less one) so that only those four squares are drawn.
  paint::texture("hud_lock_on", 40, 40, [](float x, float y) {
    float ax = std::abs(x - 20), ay = std::abs(y - 20);
    float outer = std::max(ax, ay) - 18, inner = std::max(ax, ay) - 16;
    bool corner = ax > 11 && ay > 11;
    float a = corner ? paint::cover(outer) * (1 - paint::cover(inner)) : 0.0f;
    return Color(1, 0.85f, 0.2f, a);
  });
  // Locked target: a red diamond with a dot.
  paint::texture("hud_locked", 48, 48, [](float x, float y) {
    float d = std::abs(x - 24) + std::abs(y - 24);
    float ring = std::abs(d - 20) - 1.8f, dot = std::hypot(x - 24, y - 24) - 3;
    float a = paint::cover(std::min(ring, dot));
    return Color(1, 0.2f, 0.15f, a);
  });
  // On-screen buttons outside the touch controller (the climb button), idle and held, drawn as the
  // controller draws its zones; twice the 96 x 74 reference size, so they stay sharp when scaled up.
  auto button = [](const char* name, Color fill, Color line) {
    paint::texture(name, 192, 148, [fill, line](float x, float y) {
      const float w = 192, h = 148, r = h * zone_look::kCornerShare;
      float qx = std::abs(x - w / 2) - (w / 2 - r), qy = std::abs(y - h / 2) - (h / 2 - r);
      float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
      float inside = paint::cover(d), rim = paint::cover(std::abs(d + 1.5f) - 1.5f);
      Color c = fill;
      c.a *= inside;
      // The outline over the fill.
      float a = rim * line.a + c.a * (1 - rim * line.a);
      if (a <= 0) return Color(0, 0, 0, 0);
      auto mix = [&](float l, float f) { return (l * rim * line.a + f * c.a * (1 - rim * line.a)) / a; };
      return Color(mix(line.r, c.r), mix(line.g, c.g), mix(line.b, c.b), a);
    });
  };
  button("hud_button", zone_look::kIdleFill, zone_look::kIdleLine);
  button("hud_button_lit", zone_look::kLitFill, zone_look::kLitLine);
  // Health bars: a dark frame and a fill that runs from red at the left to green at the right.
  paint::texture("healthbar_bg", 64, 8, [](float, float) { return Color(0.05f, 0.06f, 0.07f, 0.75f); });
  paint::texture("healthbar_fill", 64, 8, [](float x, float y) {
    float t = x / 64;
    float shade = 0.85f + 0.15f * (1 - std::abs(y - 4) / 4);
    return Color((1 - t) * 0.95f * shade, (0.25f + 0.7f * t) * shade, 0.15f * shade, 1);
  });
}

void registerGameMaterials() {
  // Bright, unlit and shared by every bullet, so a burst of tracers stays one batch.
  auto tracer = std::make_shared<Material>();
  tracer->name = "tracer";
  tracer->color = {1, 0.85f, 0.35f, 1};
  tracer->emissive = {1, 0.8f, 0.3f, 1};
  tracer->unlit = true;
  // Added light, narrowed near the eye (never a band across the screen) and dimmer far off.
  tracer->transparent = true;
  tracer->additive = true;
  tracer->maxScreenWidth = 0.008f;
  tracer->fadeFar = 800;
  materials::add(tracer);
}
