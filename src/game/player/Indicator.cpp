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
  const float H = float(device::screenHeight());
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
  const Aim aim = aimPoint();
  const float W = float(device::screenWidth()), H = float(device::screenHeight());
  focus = {W / 2, H / 2};
  if (Camera* camera = Camera::main()) {
    const Vec3 sp = camera->worldToScreenPoint(aim.point);
    if (sp.z > 0) focus = {sp.x, sp.y};
  }
  setSeeThrough(time::scale() > 0 && coversReticle());
  if (debug::enabled()) debug::line(aim.origin, aim.point, aim.hit ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
}

void Indicator::onDisable() { setSeeThrough(false); }

bool Indicator::coversReticle() {
  // The line from the camera to what the reticle marks passes through the helicopter's own body.
  Camera* camera = Camera::main();
  const int playerLayer = layerIndex("Player");
  if (!camera || playerLayer < 0) return false;
  const ScreenRay ray = camera->screenPointToRay(focus);
  return physics::raycast(ray.origin, ray.direction, nullptr, distance(ray.origin, aimPoint().point),
                          LayerMask(1) << playerLayer, QueryTriggers::Ignore);
}

void Indicator::setSeeThrough(bool on) {
  if (on == seeThrough_) return;
  seeThrough_ = on;
  if (on) {
    object().getComponentsInChildren<MeshRenderer>(renderers_);
    for (MeshRenderer* m : renderers_) {
      Material& mat = m->material();
      faded_.push_back({m, mat.transparent, mat.color.a});
      mat.transparent = true;
      mat.color.a *= 0.3f;
    }
    return;
  }
  for (const Faded& f : faded_)
    if (MeshRenderer* m = f.renderer.get()) {
      m->material().transparent = f.transparent;
      m->material().color.a = f.alpha;
    }
  faded_.clear();
}
