#include "game/player/Indicator.h"

#include <cmath>

#include "platform/device.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/render.h"

using namespace sf;

namespace {
Indicator::Aim cast(Vec3 origin, Vec3 direction) {
  // The helicopter's own colliders sit on the way out: the aim passes them.
  LayerMask mask = physics::defaultRaycastLayers();
  if (int playerLayer = layerIndex("Player"); playerLayer >= 0) mask &= ~(LayerMask(1) << playerLayer);
  RaycastHit hit;
  Indicator::Aim aim;
  aim.origin = origin;
  aim.hit = physics::raycast(origin, direction, &hit, 2000, mask, QueryTriggers::Ignore);
  aim.point = aim.hit ? hit.point : origin + direction * 1000.0f;
  return aim;
}
}  // namespace

Indicator::Aim Indicator::aimPoint() const {
  const Object& self = object();
  const float a = boresightDown * kDegToRad;
  return cast(self.position(), normalize(self.forward() * std::cos(a) - self.up() * std::sin(a)));
}

void Indicator::onGuiPass() {
  const float W = float(device::screenWidth()), H = float(device::screenHeight());
  focus = {W / 2, H / 2};
  if (Camera* camera = Camera::main()) {
    const Vec3 sp = camera->worldToScreenPoint(aimPoint().point);
    if (sp.z > 0) focus = {sp.x, sp.y};
  }
  // Behind a panel (the clock stopped) the crosshair would sit on top of its buttons.
  if (!Crosshair || time::scale() <= 0) return;
  const float size = H / 15.0f;
  // On whole pixels, so the thin reticle stays crisp as it slides.
  const Rect r{std::round(focus.x - size / 2), std::round(H - focus.y - size / 2), size, size};
  gui::drawTexture(r, Crosshair);
  gui::drawTexture(r, Crosshair);
}

std::optional<Indicator::Aim> Indicator::aimThrough(Vec2 screenPoint) {
  Camera* camera = Camera::main();
  if (!camera) return std::nullopt;
  const ScreenRay ray = camera->screenPointToRay(screenPoint);
  return cast(ray.origin, ray.direction);
}

void Indicator::onLateFrame() {
  if (!debug::enabled()) return;
  const Aim aim = aimPoint();
  debug::line(aim.origin, aim.point, aim.hit ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
}
