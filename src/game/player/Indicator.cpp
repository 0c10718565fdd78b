#include "game/player/Indicator.h"

#include "platform/device.h"
#include "platform/gui.h"
#include "platform/physics.h"
#include "platform/render.h"

using namespace sf;

void Indicator::onGuiPass() {
  int W = device::screenWidth(), H = device::screenHeight();
  int tw = Crosshair ? Crosshair->width : 0, th = Crosshair ? Crosshair->height : 0;
  float x = float(W / 2 - tw / 2 + cxx);
  float y = float(H / 2 - th + cyy);
  float size = float(H) / 15.0f;
  // Behind a panel (the clock stopped) the crosshair would sit on top of its buttons.
  if (Crosshair && time::scale() > 0) {
    gui::drawTexture({x, y, size, size}, Crosshair);
    gui::drawTexture({x, y, size, size}, Crosshair);
  }
  focus = {x + float(H) / 30.0f, float(th + H / 2 - cyy) - float(H) / 30.0f};
}

std::optional<Indicator::Aim> Indicator::aimThrough(Vec2 screenPoint) {
  Camera* camera = Camera::main();
  if (!camera) return std::nullopt;
  ScreenRay ray = camera->screenPointToRay(screenPoint);
  // The helicopter's own colliders sit in front of the camera: the crosshair aims past them.
  LayerMask mask = physics::defaultRaycastLayers();
  if (int playerLayer = layerIndex("Player"); playerLayer >= 0) mask &= ~(LayerMask(1) << playerLayer);
  RaycastHit hit;
  Aim aim;
  aim.origin = ray.origin;
  aim.hit = physics::raycast(ray.origin, ray.direction, &hit, 2000, mask);
  aim.point = aim.hit ? hit.point : ray.origin + ray.direction * 1000.0f;
  return aim;
}

void Indicator::onLateFrame() {
  if (!debug::enabled()) return;
  if (auto aim = aimThrough(focus)) debug::line(aim->origin, aim->point, aim->hit ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
}
