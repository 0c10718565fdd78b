#include "game/player/Indicator.h"

#include <cmath>

#include "platform/device.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/render.h"

using namespace sf;

LayerMask Indicator::pastThePlayer() {
  // The helicopter's own colliders sit on the way out: the aim passes them.
  LayerMask mask = physics::defaultRaycastLayers();
  if (int playerLayer = layerIndex("Player"); playerLayer >= 0) mask &= ~(LayerMask(1) << playerLayer);
  return mask;
}

Vec2 Indicator::reticle() const {
  // A little right of and below the middle of the screen; the chase camera pitches with the nose,
  // so the reticle reaches the ground ahead as the nose goes down.
  const int W = device::screenWidth(), H = device::screenHeight();
  const int tw = Crosshair ? Crosshair->width : 0, th = Crosshair ? Crosshair->height : 0;
  return {float(W / 2 - tw / 2 + cxx) + float(H) / 30.0f, float(th + H / 2 - cyy) - float(H) / 30.0f};
}

void Indicator::onGuiPass() {
  const float H = float(device::screenHeight());
  // Behind a panel (the clock stopped) the crosshair would sit on top of its buttons.
  if (!Crosshair || time::scale() <= 0) return;
  const float size = H / 15.0f;
  // On whole pixels, so the thin reticle stays crisp.
  const Rect r{std::round(focus.x - size / 2), std::round(H - focus.y - size / 2), size, size};
  gui::drawTexture(r, Crosshair);
  gui::drawTexture(r, Crosshair);
}

std::optional<Indicator::Aim> Indicator::aimThrough(Vec2 screenPoint) {
  Camera* camera = Camera::main();
  if (!camera) return std::nullopt;
  const ScreenRay ray = camera->screenPointToRay(screenPoint);
  RaycastHit hit;
  Aim aim;
  aim.origin = ray.origin;
  aim.hit = physics::raycast(ray.origin, ray.direction, &hit, 2000, pastThePlayer(), QueryTriggers::Ignore);
  aim.point = aim.hit ? hit.point : ray.origin + ray.direction * 1000.0f;
  return aim;
}

void Indicator::onLateFrame() {
  focus = reticle();
  const std::optional<Aim> aim = aimPoint();
  setSeeThrough(time::scale() > 0 && aim && coversReticle(*aim));
  if (debug::enabled() && aim) debug::line(aim->origin, aim->point, aim->hit ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
}

void Indicator::onDisable() { setSeeThrough(false); }

bool Indicator::coversReticle(const Aim& aim) const {
  // The line from the camera to what the reticle marks passes through the helicopter's own body.
  const int playerLayer = layerIndex("Player");
  if (playerLayer < 0) return false;
  return physics::raycast(aim.origin, aim.point - aim.origin, nullptr, distance(aim.origin, aim.point),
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
