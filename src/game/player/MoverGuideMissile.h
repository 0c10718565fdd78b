// The enemies' guided missile: homes on the object named "Player", aiming a little above and ahead.
#pragma once

#include "game/player/GuidedMover.h"

class MoverGuideMissile : public GuidedMover {
 public:
  void onCreate() override;

 protected:
  sf::Vec3 aimPoint(const sf::Object& t) const override { return t.position() + sf::Vec3(0, 2, 3); }
  sf::Vec3 conePoint(const sf::Object& t) const override { return aimPoint(t); }
  void lostTarget() override;
  bool skipsDestroyed() const override { return true; }
};
