// The patrol helicopter: hangs still while the player is far, flies its route when the player is
// within reach, and hands over to the attack behaviour on the same object once the player is close
// or the mission's enemies go searching (the distances scale with the difficulty's notice range).
#pragma once

#include "game/enemies/PatrolRoute.h"

class HelicopterBehaviour : public sf::Component {
 public:
  static constexpr float kDormantDistance = 600;   // farther than this: hangs still
  static constexpr float kHandOverDistance = 300;  // closer than this: attacks

  sf::Ref<sf::Object> Target;
  sf::Ref<sf::PatrolRoute> patrolRoute;
  float patrolPointRadius = 0.5f;
  float moveSpeed = 10;
  float angularSpeed = 0.3f;

  void onStart() override;
  void onFrame() override;

  int nextPatrolPoint() const { return cursor.nextPatrolPoint; }

 private:
  sf::Ref<sf::Object> character;
  sf::PatrolCursor cursor;  // starts toward waypoint 0, not the closest one
};
