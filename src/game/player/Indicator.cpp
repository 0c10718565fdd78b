#include "game/player/Indicator.h"

#include "platform/device.h"
#include "platform/gui.h"

using namespace sf;

void Indicator::onGuiPass() {
  int W = device::screenWidth(), H = device::screenHeight();
  int tw = Crosshair ? Crosshair->width : 0, th = Crosshair ? Crosshair->height : 0;
  float x = float(W / 2 - tw / 2 + cxx);
  float y = float(H / 2 - th + cyy);
  float size = float(H) / 15.0f;
  if (Crosshair) {
    gui::drawTexture({x, y, size, size}, Crosshair);
    gui::drawTexture({x, y, size, size}, Crosshair);
  }
  focus = {x + float(H) / 30.0f, float(th + H / 2 - cyy) - float(H) / 30.0f};
}
