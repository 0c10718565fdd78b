#include "game/state/GlobalGameState.h"

#include "game/state/TouchPilot.h"
#include "platform/gui.h"
#include "game/state/MissionCatalogue.h"
#include "game/settings/GameSettings.h"

using namespace sf;

void GlobalGameState::loadAllowance(int mission) {
  if (!missions::validMission(mission)) return;
  const campaign::Allowance& a = missions::allowance(mission);
  c_bulletCount = a.gun;
  c_missileCount = a.rockets;
  c_guideMissileCount = a.missiles;
}

void GlobalGameState::onCreate() {
  if (!ctrl) log::error("TouchController not assigned!");
  if (!cam) log::error("Camera not assigned!");
  // Without a controller there is nothing to initialise, but the mission still starts at full
  // health with its health-bar textures.
  if (TouchController* c = ctrl.get()) c->init();
  myhealth = maxHealth;
  healthbarBG = _healthbarBG;
  healthbarHat = _healthbarHat;
}

void GlobalGameState::onFrame() {
  TouchController* c = ctrl.get();
  if (c) {
    c->poll();
    c->update();
  }
  if (TouchPilot* p = player.get(); p && c) p->ControlByTouch(c, this);
}

void GlobalGameState::onGuiPass() {
  // On a desktop the zones stay hidden until the first touch (or as the settings say).
  const bool touch = settings::touchControlsShown();
  if (TouchController* c = ctrl.get(); c && touch) c->draw();
  // So do the climb and descent buttons; their keys (E, Q) work either way.
  if (touch != touchButtonsShown_) {
    touchButtonsShown_ = touch;
    if (Object* climb = findObject("Mission/Climb Button")) {
      std::vector<UiElement*> parts;
      climb->getComponentsInChildren(parts, true);
      for (UiElement* e : parts)
        if (!dynamic_cast<UiButton*>(e)) e->setEnabled(touch);
    }
  }
}
