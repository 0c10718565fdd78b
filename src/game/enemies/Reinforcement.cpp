// Reserve enemies by difficulty.
#include "game/enemies/Reinforcement.h"

#include "game/state/Difficulty.h"
#include "platform/engine.h"

namespace sf {

bool Reinforcement::joins() const { return order <= difficulty::current().reinforcements; }

void Reinforcement::onCreate() {
  if (joins()) return;
  // Off before its first frame, where its damage relay would count it with the referee.
  object().setActive(false);
  destroy(&object());
}

}  // namespace sf
