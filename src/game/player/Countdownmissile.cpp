#include "game/player/Countdownmissile.h"

#include "game/player/PlayerControl.h"
#include "game/settings/GameSettings.h"
#include "platform/engine.h"

using namespace sf;

void Countdownmissile::onCreate() {
  if (!ctrl) log::error("TouchController not assigned!");
  if (!cam) log::error("Camera not assigned!");
  // As with GlobalGameState: a missing controller has nothing to initialise, but the health
  // values are still reset for the new scene.
  if (TouchController* c = ctrl.get()) c->init();
  myhealth = maxHealth;
  healthbarBG = _healthbarBG;
  healthbarHat = _healthbarHat;
}

void Countdownmissile::onFrame() {
  TouchController* c = ctrl.get();
  if (!c) return;
  c->poll();
  c->update();
  // The zones fly and fire the helicopter, as with the main driver; without that a scene driven
  // by this one would show controls that do nothing.
  if (PlayerControl* p = player.get()) p->ControlByTouch(c, nullptr);
}

void Countdownmissile::onGuiPass() {
  // On a desktop the zones stay hidden until the first touch (or as the settings say).
  if (TouchController* c = ctrl.get(); c && settings::touchControlsShown()) c->draw();
}
