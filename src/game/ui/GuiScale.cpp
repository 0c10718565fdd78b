#include "game/ui/GuiScale.h"

#include <algorithm>
#include <cmath>

#include "platform/gui.h"

using namespace sf;

void GuiScale::onCreate() {
  const int W = gui::screenWidth(), H = gui::screenHeight();
  // A screen with no size yet (a window still coming up) would collapse every inset to nothing.
  if (W <= 0 || H <= 0) return;
  const float sx = float(W) / 800.0f, sy = float(H) / 480.0f;
  for (ScreenTexture* t : object().getComponentsInChildren<ScreenTexture>()) {
    Rect& r = t->pixelInset;
    r = {sx * r.x, sy * r.y, sx * r.width, sy * r.height};
  }
  for (ScreenText* t : object().getComponentsInChildren<ScreenText>()) {
    t->pixelOffset = {sx * t->pixelOffset.x, sy * t->pixelOffset.y};
    // The font follows the horizontal factor only; a size of 0 draws nothing, so 1 is the least.
    t->fontSize = std::max(1, int(std::floor(sx * float(t->fontSize))));
    fsize = t->fontSize;
  }
}
