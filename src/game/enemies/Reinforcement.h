// Marks an enemy of the scene's reserve: it takes part only when the mission's difficulty brings
// at least `order` reinforcements, and is gone before it is ever counted otherwise.
#pragma once

#include "platform/object.h"

namespace sf {

class Reinforcement : public Component {
 public:
  int order = 1;  // 1: the first reserve to join, 2 the next...

  void onCreate() override;
  /// Whether this reserve takes part in the mission being played.
  bool joins() const;
};

}  // namespace sf
