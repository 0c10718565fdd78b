#include "game/ui/GuiScale.h"
#include "game/settings/GameSettings.h"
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
  const float hud = settings::hudFactor();
  // A screen with no size yet (a window still coming up) would collapse every inset to nothing:
  // the group waits for one.
  if (W <= 0 || H <= 0 || (W == appliedW_ && H == appliedH_ && hud == appliedHud_)) return;
  apply(W, H, hud);
}

namespace {
// Where a design coordinate is measured from: 0, 0.5 or 1 of the screen, by the third it lies in.
float side(float at, float extent) { return at < extent / 3 ? 0.0f : at > extent * 2 / 3 ? 1.0f : 0.5f; }
}  // namespace

void GuiScale::apply(int W, int H, float hud) {
  appliedW_ = W;
  appliedH_ = H;
  appliedHud_ = hud;
  const float w = float(W), h = float(H);
  // As the widgets: one factor, the smaller of the two, so a wide or tall window stretches nothing.
  const float s = std::min(w / 800.0f, h / 480.0f) * hud;
  auto place = [&](Vec2 p) {
    const float ax = side(p.x, 800), ay = side(p.y, 480);
    return Vec2{ax * w + (p.x - ax * 800) * s, ay * h + (p.y - ay * 480) * s};
  };
  for (const TextureMember& m : textures_)
    if (ScreenTexture* t = m.c.get()) {
      const Vec2 c = place({m.inset.x + m.inset.width / 2, m.inset.y + m.inset.height / 2});
      const float iw = m.inset.width * s, ih = m.inset.height * s;
      t->pixelInset = {c.x - iw / 2, c.y - ih / 2, iw, ih};
    }
  for (const TextMember& m : texts_)
    if (ScreenText* t = m.c.get()) {
      t->pixelOffset = place(m.offset);
      // A size of 0 draws nothing, so 1 is the least.
      t->fontSize = std::max(1, int(std::floor(s * float(m.fontSize))));
      fsize = t->fontSize;
    }
}
