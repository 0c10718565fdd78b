#include "game/damage/enemyHealthBar.h"

#include <algorithm>

#include "game/state/GlobalGameState.h"
#include "platform/device.h"
#include "platform/gui.h"

using namespace sf;

void enemyHealthBar::InitHealth(float maxVal) {
  health = maxVal;
  maxHealth = maxVal;
}

void enemyHealthBar::RecvHealthVal(float hVal) { health = std::max(hVal, 0.0f); }

float enemyHealthBar::fillWidth() const {
  // A bar with no positive maximum has nothing to fill (and must not divide by zero).
  if (!(maxHealth > 0)) return 0;
  return std::clamp(health * 30 / maxHealth, 0.0f, 30.0f);
}

void enemyHealthBar::onCreate() {
  myCamera = Camera::main();
  health = 100;
  maxHealth = 100;
  myCam = findObject("Main Camera");
  width = device::screenWidth();
  height = device::screenHeight();
}

void enemyHealthBar::onFrame() {
  if (time::scale() == 0) {
    flag = false;
    return;
  }
  ++interval;
  if (interval < 4) return;
  // The camera may come with the scene after this enemy was created, or be replaced.
  if (!myCamera) myCamera = Camera::main();
  if (!myCam) myCam = findObject("Main Camera");
  Camera* camera = myCamera.get();
  Object* camObj = myCam.get();
  if (!camera || !camObj) {
    flag = false;
    return;
  }
  Vec3 pos = object().position();
  if (distance(pos, camObj->position()) > 400) {
    flag = false;
    return;
  }
  worldPosition = pos;
  Vec3 d = worldPosition - camera->object().position();
  if (dot(camera->object().forward(), d) < 0.8f) {
    flag = false;
    return;
  }
  if (physics::linecast(pos, camObj->position(), &hit)) {
    flag = false;
    return;
  }
  screenPosition = camera->worldToScreenPoint(worldPosition);
  flag = true;
}

void enemyHealthBar::onGuiPass() {
  if (!flag) return;
  const int w = width, h = height;
  const int left = w / 2 - w / 30, top = h / 2 - h / 20, boxW = w / 15, boxH = h / 10;
  const float sx = screenPosition.x, sy = screenPosition.y;
  if (!(left <= sx && sx < left + boxW && top <= sy && sy < top + boxH)) return;
  // The strips are read now, so a bar created before the game state published them still draws.
  bg = GlobalGameState::healthbarBG;
  hat = GlobalGameState::healthbarHat;
  float x = sx - float(healthBarLeft / 2);
  float y = float(h) - sy - float(barTop);
  if (bg) gui::drawTexture(Rect{x, y, 30, 3}, bg);
  else gui::drawRect(Rect{x, y, 30, 3}, Color(0.1f, 0.1f, 0.1f, 0.8f));
  if (hat) gui::drawTexture(Rect{x, y, fillWidth(), 3}, hat);
  else gui::drawRect(Rect{x, y, fillWidth(), 3}, Color(0.9f, 0.15f, 0.1f, 1));
}
