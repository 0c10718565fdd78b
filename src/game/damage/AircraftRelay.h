// Counts an enemy aircraft (jet, helicopter, drone) with the mission's gameplay manager while it
// exists, so an air mission clears only once its aircraft are gone. Its hits go to the aircraft's
// DamageManager, never through here.
#pragma once

#include "platform/engine.h"

class AircraftRelay : public sf::Component {
 public:
  void onFrame() override;
  void onDestroy() override;

  /// The manager this aircraft is counted with, or null while it is not counted.
  sf::Component* countedWith() const { return counted_.get(); }

 private:
  sf::Ref<sf::Component> counted_;
};
