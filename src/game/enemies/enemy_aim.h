// What the ground and sea enemies share: finding the player, probe rays that never see the caster
// itself, and firing a projectile with its flash and sound.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/physics.h"

namespace sf::enemy {

/// The placement a behaviour aims at: `given` when set, else the scene object named "Player".
Ref<Object> resolvePlayer(const Ref<Object>& given);

/// The enemy a component belongs to: its highest ancestor tagged "Enemy" or "AirEnemy", else the
/// component's own object. Probes pass through everything under it.
Object& ownerOf(Object& self);

/// The nearest hit of a ray that is not a trigger, not one of the caster's own colliders and not
/// a projectile (tags "bullet", "missile").
bool probe(Object& caster, Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr);

/// True when the ray toward the player is clear: it hits nothing, or first hits the "Player" layer.
bool lineOfSight(Object& caster, Vec3 origin, Vec3 toPlayer, float maxDistance);

/// True when `shot` (a projectile template) is a missile and the mission still holds the enemies'
/// missiles back: the first seconds after the start give the player time to get their bearings.
bool missileHeld(const std::string& shot);

/// Creates `bullet` at `at` facing `aim` (world up), then the muzzle flash (removed after a moment)
/// and the caster's own shot sound when it carries an AudioSource. Null when nothing was made.
Object* fire(Object& caster, const std::string& bullet, Vec3 at, Vec3 aim, const std::string& flash);

}  // namespace sf::enemy
