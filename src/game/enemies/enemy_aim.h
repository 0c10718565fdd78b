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

/// Fires `bullet` from `at` at `target` (moving at `targetVelocity`), aiming `lead` (0..1) of the way
/// from where the target is to where it will be when the shot gets there, then scattering the aim
/// by up to `scatter` units about that point, as fire() does.
Object* fireAt(Object& caster, const std::string& bullet, Vec3 at, Vec3 target, Vec3 targetVelocity, float lead,
               float scatter, const std::string& flash);

/// Where a shot of `speed` units a second from `from` meets a target at `at` moving at `velocity`
/// (the intercept point); where the target is when it cannot be caught.
Vec3 interceptPoint(Vec3 from, Vec3 at, Vec3 velocity, float speed);

/// The velocity of `o`'s body, or zero.
Vec3 velocityOf(const Object& o);

/// True while the enemies come looking for the player wherever it is: the player has not been hit
/// for the difficulty's search time (never without one).
bool searching();

/// Whether a follower on the ground (or, with `water`, on the sea) may move to `next`: the ground
/// there is as high as where it stands (no hill, no drop), or open water for a boat.
bool groundAllows(Object& self, Vec3 next, bool water);

/// Whether a land vehicle standing `clearance` above the ground may drive on to `next`, `ahead`
/// units on: level ground as groundAllows says, or terrain no steeper than it can climb (dunes,
/// hillsides). Never water or a ledge.
bool driveable(Object& self, Vec3 next, float ahead, float clearance);

/// How high `self` stands above the ground below it; NaN over water or nothing.
float heightAboveGround(Object& self);

/// Sets a land vehicle `clearance` above the ground below it, its nose along the slope; false
/// (and left as it was) when there is no ground below. True when that moved or tilted it.
bool settleOnGround(Object& self, float clearance, float dt);

}  // namespace sf::enemy
