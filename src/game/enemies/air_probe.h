// Ray probes of the enemy aircraft: what lies ahead or below, never the aircraft's own colliders.
#pragma once

#include "platform/math.h"
#include "platform/physics.h"

namespace air {

/// The nearest hit within `maxDistance` along `direction` from `origin` that is not a collider of
/// `self` or of its descendants (a probe from inside a model would otherwise see itself).
bool probe(const sf::Object& self, sf::Vec3 origin, sf::Vec3 direction, float maxDistance, sf::RaycastHit* hit);

/// Projectiles the probes look through: they are not obstacles to steer around.
bool isProjectileTag(const std::string& tag);

/// The look rotation along `dir`, or `current` when `dir` has no length (nothing to face).
sf::Quat lookOr(sf::Vec3 dir, sf::Quat current);

}  // namespace air
