#include "game/ui/GuiScale.h"
#include "platform/device.h"

#include <algorithm>
#include <cmath>

using namespace sf;

void GuiScale::onCreate() {
  for (ScreenTexture* t : object().getComponentsInChildren<ScreenTexture>()) textures_.push_back({t, t->pixelInset});
  for (ScreenText* t : object().getComponentsInChildren<ScreenText>())
    texts_.push_back({t, t->pixelOffset, t->fontSize});
  onFrame();
}

void GuiScale::onFrame() {
  const int W = device::screenWidth(), H = device::screenHeight();
  // A screen with no size yet (a window still coming up) would collapse every inset to nothing:
  // the group waits for one.
  if (W <= 0 || H <= 0 || (W == appliedW_ && H == appliedH_)) return;
  apply(W, H);
}

void GuiScale::apply(int W, int H) {
  appliedW_ = W;
  appliedH_ = H;
  const float sx = float(W) / 800.0f, sy = float(H) / 480.0f;
  for (const TextureMember& m : textures_)
    if (ScreenTexture* t = m.c.get()) t->pixelInset = {sx * m.inset.x, sy * m.inset.y, sx * m.inset.width, sy * m.inset.height};
  for (const TextMember& m : texts_)
    if (ScreenText* t = m.c.get()) {
      t->pixelOffset = {sx * m.offset.x, sy * m.offset.y};
      // The font follows the horizontal factor only; a size of 0 draws nothing, so 1 is the least.
      t->fontSize = std::max(1, int(std::floor(sx * float(m.fontSize))));
      fsize = t->fontSize;
    }
}
