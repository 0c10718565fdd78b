/*
 * Keeps one view active, from the first frame on.
 */
#include "game/scripted/ViewSwitch.h"

#include "platform/input.h"

using namespace sf;

namespace scripted {

void ViewSwitch::onStart() { Show(current); }

void ViewSwitch::onFrame() {
  if (input::keyDown(Key::C) || input::padButtonDown(PadButton::North)) Show(current + 1);
}

void ViewSwitch::Show(int index) {
  int n = int(Views.size());
  if (n == 0) return;
  // The second modulo handles negatives: with 3 views, -1 becomes 2 and 3 becomes 0.
  current = ((index % n) + n) % n;
  for (int i = 0; i < n; ++i)
    if (Object* v = Views[size_t(i)].get()) v->setActive(i == current);
}

}  // namespace scripted
