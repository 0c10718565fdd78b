// Warships and gunboats: stop when damaged; at death they explode, every gun falls silent, the
// foam starts, and the hull lists and sinks until it is removed below the water.
#pragma once

#include "game/damage/Destroyer.h"

class ShipDestroyer : public Destroyer {
 public:
  std::vector<sf::Ref<sf::Object>> turret;

  void onCreate() override;
  void onFrame() override;

 protected:
  void blameStep() override;
  void deathStep() override;

 private:
  sf::Ref<sf::Object> myTransform;
};

namespace damage {
/// One frame of sinking: down 1.5 units a second, rolling 5 degrees a second about the hull's
/// forward axis, removed once below -10.
void sinkStep(sf::Object& hull);
/// Attaches copies of `effect` at the points to the hull, each removed 3 s later.
void explodeOnHull(sf::Object& hull, const std::string& effect, const std::vector<sf::Ref<sf::Object>>& points);
}  // namespace damage
