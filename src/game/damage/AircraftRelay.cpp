#include "game/damage/AircraftRelay.h"

#include "game/damage/parts.h"

using namespace sf;

void AircraftRelay::onFrame() {
  if (counted_) return;
  if (Component* m = damage::findGameplayManager()) {
    counted_ = m;
    m->object().sendMessage("RegisteredEnemies");
  }
}

// Shot down (the damage manager removes the aircraft), removed by a script or a scene load, or
// this relay taken off on its own: the count drops once, and only if it was raised.
void AircraftRelay::onDestroy() {
  Component* m = counted_.get();
  counted_.reset();
  if (m) m->object().sendMessage("UnRegisterEnemies");
}
