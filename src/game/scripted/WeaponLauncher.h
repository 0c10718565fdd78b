// The scripted set's gun: fires copies of a projectile template from its launch points, at most once
// per fire interval, so calling Shoot every frame is harmless.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace scripted {

class WeaponLauncher : public sf::Component {
 public:
  sf::Ref<sf::Object> Owner;                      // who fires; its shots ignore it (default: the root)
  std::string Missile;                            // projectile template
  std::vector<sf::Ref<sf::Object>> MissileOuter;  // launch points (none: this object)
  float FireRate = 0.1f;                          // seconds between shots
  float Spread = 0;                               // degrees of random scatter either way
  int NumBullet = 1;                              // projectiles per launch point and shot
  float LaunchSpeed = 100;                        // units per second along the launch direction
  std::vector<sf::AudioClip> Sounds;              // one, at random, per shot

  void onCreate() override;
  void Shoot();

  /// Shots fired so far (each launches NumBullet projectiles per point).
  int shots() const { return shots_; }

 private:
  void launch(sf::Object& point, sf::Vec3 ownerVelocity);
  double nextFire_ = -1e300;  // game time of the next allowed shot
  int shots_ = 0;
  bool templateBroken_ = false;  // a copy failed once (already logged)
};

}  // namespace scripted
