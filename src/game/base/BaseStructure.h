// One building of the friendly base: enemy rounds that strike its collider count against the
// base's health, and it shows the base's state: smoke, then fire once it has been struck and the
// base runs low, and a charred, collapsed wreck when the base is lost.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/physics.h"

class FriendlyBase;

class BaseStructure : public sf::Component {
 public:
  enum class Look { Intact, Smoking, Burning, Wrecked };

  // --- scene settings ---
  sf::Ref<sf::Object> aim;         // where raiders aim their rockets (none: the building's own position)
  sf::Vec3 effectOffset{0, 6, 0};  // where its smoke and fire rise, from its position
  std::string smokeEffect = "fx_smoke";
  std::string fireEffect = "fx_fire";
  std::string wreckEffect = "fx_explosion";  // the blast when the base is lost
  std::string wreckFire = "fx_burning";      // and the blaze the wreck is left with

  void onCreate() override;
  void onContactBegin(const sf::Contact& c) override;

  /// Smoke or fire as the base's share of health calls for, once this building has been struck.
  void showDamage(float share, float smokeBelow, float burnBelow);
  /// Blows it up and leaves it a burning wreck.
  void wreck();

  Look look() const { return look_; }
  /// The point raiders fire at.
  sf::Object& aimObject() { return aim ? *aim.get() : object(); }

 private:
  friend class FriendlyBase;
  /// Puts `effect` (none: nothing) in place of what rises from it now, at `at`.
  void addEffect(const std::string& effect, sf::Vec3 at);

  sf::Ref<FriendlyBase> base_;
  sf::Ref<sf::Object> effect_;  // the smoke or the fire now rising from it
  int hits_ = 0;
  Look look_ = Look::Intact;
};
