#include "game/ui/pause.h"

#include "game/ui/old_style_button.h"
#include "platform/engine.h"

using namespace sf;

void pause::onFrame() {
  if (!old_style_button::pressed(object())) return;
  // The clock stops only when the screen controller is there to show the pause panel and to
  // resume from it; stopping it without one would leave the game frozen with no way back.
  Object* root = old_style_button::receiver("pause", {"pausesetup", "PressedPause"});
  if (!root) return;
  time::setScale(0);
  root->sendMessage("pausesetup");
  root->sendMessage("PressedPause");
}
