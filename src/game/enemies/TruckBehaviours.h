// A truck or tank driving its patrol route; it waits while something stands within 10 units ahead,
// and gives up waiting after a few seconds so two vehicles meeting head-on never stand for ever. One
// with guns leaves its route to close in on a player it has noticed.
#pragma once

#include "game/enemies/PatrolMoveController.h"

namespace sf {

class TruckBehaviours : public Component {
 public:
  Ref<Object> player;
  Ref<Object> dustTrans;
  Ref<PatrolRoute> patrolRoute;
  float patrolPointRadius = 0.5f;
  float moveSpeed = 10;
  float angularSpeed = 0.3f;
  bool moveMode = true;
  float maxWaitTime = 3;    // seconds waiting for an obstacle before driving on regardless
  float pushOnTime = 2;     // seconds of driving on before the probe counts again

  static constexpr float kProbeLength = 10;

  void onStart() override;
  void onFrame() override;

  int nextPatrolPoint() const { return cursor.nextPatrolPoint; }
  bool waiting() const { return waited_ > 0; }
  bool closingIn() const { return closingIn_; }

 private:
  Ref<Object> mTransform;
  PatrolCursor cursor;
  CloseIn closeIn_;
  bool closingIn_ = false;
  float waited_ = 0;    // seconds spent waiting for the current obstacle
  float pushing_ = 0;   // seconds left of driving on past an obstacle
};

}  // namespace sf
