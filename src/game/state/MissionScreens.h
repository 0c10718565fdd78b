// What a mission's flow tells the screens over it (the "UI Root"'s menus and panels): the state and
// the player report a clear or a failure through this, without seeing the UI's own classes.
#pragma once

#include "platform/engine.h"

class MissionScreens : public sf::Component {
 public:
  /// Why a mission failed, for the failed panel.
  enum class FailReason { Other, ShotDown, OutOfAmmunition };

  static inline sf::Ref<MissionScreens> instance;  // the most recently created one

  virtual void MissionFail(FailReason why) = 0;
  virtual void MissionClear() = 0;
  virtual void playeroff() = 0;
  /// Cleared or failed: the panels are up and the flight no longer counts.
  virtual bool missionOver() const = 0;
};
