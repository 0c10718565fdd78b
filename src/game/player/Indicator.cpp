#include "game/player/Indicator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

Indicator::Aim Indicator::boresight() const {
  // The nose's heading and pitch, lowered by boresightDown; the lean of a turn is left out, so
  // the reticle does not swing sideways as the helicopter banks.
  const Object& self = object();
  const Vec3 f = self.forward();
  const float heading = std::atan2(f.x, f.z);
  const float down = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) + boresightDown * kDegToRad;
  const Vec3 dir{std::sin(heading) * std::cos(down), -std::sin(down), std::cos(heading) * std::cos(down)};
  return cast(self.position(), dir);
}

std::optional<Vec2> Indicator::reticleOnScreen() const {
  // A little right of and below the middle of the screen; the chase camera pitches with the nose,
  // so the reticle reaches the ground ahead as the nose goes down.
  const int W = device::screenWidth(), H = device::screenHeight();
  const int tw = Crosshair ? Crosshair->width : 0, th = Crosshair ? Crosshair->height : 0;
  return Vec2(float(W / 2 - tw / 2 + cxx) + float(H) / 30.0f, float(th + H / 2 - cyy) - float(H) / 30.0f);
}

Indicator::Aim Indicator::aimPoint() const {
  // What the camera sees under the reticle is what is hit.
  if (auto at = reticleOnScreen())
    if (auto aim = aimThrough(*at)) return *aim;
  return boresight();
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
  focus = reticleOnScreen().value_or(Vec2(float(device::screenWidth()) / 2, float(device::screenHeight()) / 2));
  setSeeThrough(time::scale() > 0 && coversReticle());
  if (debug::enabled()) {
    const Aim aim = aimPoint();
    debug::line(aim.origin, aim.point, aim.hit ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
  }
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
