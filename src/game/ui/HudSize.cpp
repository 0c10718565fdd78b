/*
 * Every rectangle and font size is recomputed from the values onCreate captured, so repeated
 * changes of the factor never compound; onFrame calls apply only when the setting's factor differs
 * from the applied one.
 */
#include "game/ui/HudSize.h"

#include "game/settings/GameSettings.h"

using namespace sf;

void HudSize::onCreate() {
  for (UiElement* e : object().getComponentsInChildren<UiElement>(true)) {
    auto* t = dynamic_cast<UiText*>(e);
    members_.push_back({e, e->rect, t ? t->fontSize : 0});
  }
  apply(settings::hudFactor());
}

void HudSize::onFrame() {
  if (const float f = settings::hudFactor(); f != applied_) apply(f);
}

void HudSize::apply(float factor) {
  applied_ = factor;
  for (const Member& m : members_) {
    UiElement* e = m.e.get();
    if (!e) continue;
    // The anchor's point on the 800 x 480 reference screen stays put; the rest scales about it.
    const int a = int(e->anchor);
    // Anchors count three to a row: 5 gives column 2, row 1, so (800, 240).
    const Vec2 at{float(a % 3) * 400.0f, float(a / 3) * 240.0f};
    e->rect = {at.x + (m.rect.x - at.x) * factor, at.y + (m.rect.y - at.y) * factor, m.rect.width * factor,
               m.rect.height * factor};
    if (auto* t = dynamic_cast<UiText*>(e)) t->fontSize = m.fontSize * factor;
  }
}
