// The player's guided missile: the launcher hands it its target; it aims 2 units above it.
#pragma once

#include "game/player/GuidedMover.h"

class MoverMYMissile : public GuidedMover {
 protected:
  sf::Vec3 aimPoint(const sf::Object& t) const override { return t.position() + t.up() * 2.0f; }
  sf::Vec3 conePoint(const sf::Object& t) const override { return t.position(); }
};
