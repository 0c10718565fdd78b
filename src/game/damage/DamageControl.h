// The damage relay of a ground or sea enemy: forwards weapon damage to the destroyers on its object
// as the message "SetDamage", and counts its enemy with the gameplay manager while it exists.
#pragma once

#include "platform/engine.h"

class DamageControl : public sf::Component {
 public:
  /// Sends "SetDamage" with `damage` to every component of this object (disabled ones too).
  void ApplyDamage(int damage);

  void onFrame() override;
  void onDestroy() override;

  /// Whether this enemy is counted with the gameplay manager, and the manager it is counted with.
  bool counted() const { return !unregistered && tvGamePlayManager; }
  sf::Component* countedWith() const { return tvGamePlayManager.get(); }

 private:
  // The manager is any component on the "GameController" object that takes "RegisteredEnemies".
  sf::Ref<sf::Component> tvGamePlayManager;
  bool unregistered = true;
};
