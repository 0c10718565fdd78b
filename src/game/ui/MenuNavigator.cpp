#include "game/ui/MenuNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/ui/SettingsMenu.h"
#include "platform/input.h"

using namespace sf;

namespace {

// Alt+Enter switches full screen; it presses no button.
bool altHeld() { return input::key(Key::LeftAlt) || input::key(Key::RightAlt); }

Vec2 centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

bool usable(const UiButton* b) { return b && b->interactable && b->isActiveAndEnabled(); }

bool contains(const std::vector<UiButton*>& v, const UiButton* b) { return std::find(v.begin(), v.end(), b) != v.end(); }

}  // namespace

const std::vector<UiButton*>& MenuNavigator::candidates() const {
  // Widgets are drawn in the order of the scene: a later one that stops pointers and covers a
  // button's centre (a lock image, a dialog) hides that button from the focus as from a finger.
  std::vector<UiElement*>& widgets = widgets_;
  object().getComponentsInChildren(widgets);
  std::vector<UiButton*>& out = candidates_;
  out.clear();
  for (size_t i = 0; i < widgets.size(); ++i) {
    auto* b = dynamic_cast<UiButton*>(widgets[i]);
    if (!usable(b)) continue;
    const Rect hit = b->hitRect();
    if (hit.width <= 0 || hit.height <= 0) continue;
    const Vec2 c = centre(hit);
    bool covered = false;
    for (size_t j = i + 1; j < widgets.size() && !covered; ++j) {
      UiElement* w = widgets[j];
      if (&w->object() == &b->object() || !w->isActiveAndEnabled() || !w->blocksPointer()) continue;
      if (w->object().getComponent<UiButton>()) continue;  // another button beside it, not over it
      covered = w->screenRect().contains(c);
    }
    if (!covered) out.push_back(b);
  }
  return out;
}

MenuNavigator::Dir MenuNavigator::readDirection() {
  using input::keyDown;
  using input::padButtonDown;
  if (keyDown(Key::Up) || padButtonDown(PadButton::DpadUp)) return Dir::Up;
  if (keyDown(Key::Down) || padButtonDown(PadButton::DpadDown)) return Dir::Down;
  if (keyDown(Key::Left) || padButtonDown(PadButton::DpadLeft)) return Dir::Left;
  if (keyDown(Key::Right) || padButtonDown(PadButton::DpadRight)) return Dir::Right;
  // The stick moves one step per push: it has to come back near the middle before the next.
  const float x = input::padAxis(PadAxis::LeftX), y = input::padAxis(PadAxis::LeftY);
  const float m = std::max(std::abs(x), std::abs(y));
  if (m < 0.3f) stickHeld_ = false;
  if (stickHeld_ || m < 0.6f) return Dir::None;
  stickHeld_ = true;
  if (std::abs(x) > std::abs(y)) return x > 0 ? Dir::Right : Dir::Left;
  return y > 0 ? Dir::Up : Dir::Down;
}

void MenuNavigator::move(Dir d, const std::vector<UiButton*>& all) {
  UiButton* from = focus_.get();
  if (!from) return;
  const Vec2 a = centre(from->hitRect());
  UiButton* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (UiButton* b : all) {
    if (b == from) continue;
    const Vec2 c = centre(b->hitRect());
    const float dx = c.x - a.x, dy = c.y - a.y;  // GUI pixels, y down
    float along = 0, across = 0;
    switch (d) {
      case Dir::Up: along = -dy; across = dx; break;
      case Dir::Down: along = dy; across = dx; break;
      case Dir::Left: along = -dx; across = dy; break;
      case Dir::Right: along = dx; across = dy; break;
      case Dir::None: return;
    }
    if (along <= 1) continue;
    // Straight ahead wins over nearer but off to the side.
    const float score = along + 2.5f * std::abs(across);
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  if (best) focus_ = best;
}

void MenuNavigator::onFrame() {
  // The keys screen is waiting for the player's new key: no key is a menu key now.
  if (auto* s = getComponent<SettingsMenu>(); s && s->waitingForKey()) return;
  const std::vector<UiButton*>& all = candidates();
  // A pointer that moves onto a button takes the focus, so the two never disagree; one merely
  // resting where a screen opens does not (Enter would press what it happens to lie on).
  const Vec2 pointer = input::pointerPosition();
  const bool moved = havePointer_ && (std::abs(pointer.x - lastPointer_.x) > 0.5f || std::abs(pointer.y - lastPointer_.y) > 0.5f);
  lastPointer_ = pointer;
  havePointer_ = true;
  UiButton* hovered = nullptr;
  for (UiButton* b : all)
    if (b->isHovered()) hovered = b;
  if (hovered && moved && hovered != focus_.get()) focus_ = hovered;
  if (!contains(all, focus_.get())) focus_ = all.empty() ? nullptr : all.front();

  if (Dir d = readDirection(); d != Dir::None) move(d, all);
  // Tab and Shift+Tab step through the buttons in the order of the screen, wrapping round.
  if (input::keyDown(Key::Tab) && !all.empty()) {
    const bool back = input::key(Key::LeftShift) || input::key(Key::RightShift);
    const auto at = std::find(all.begin(), all.end(), focus_.get());
    const size_t i = at == all.end() ? 0 : size_t(at - all.begin());
    focus_ = all[(i + (back ? all.size() - 1 : 1)) % all.size()];
  }
  if (UiButton* f = focus_.get();
      f && ((input::keyDown(Key::Return) && !altHeld()) || input::padButtonDown(PadButton::South))) {
    f->click();
    return;
  }
  if (input::keyDown(Key::Escape) || input::padButtonDown(PadButton::East) || input::padButtonDown(PadButton::Start))
    for (const Ref<UiButton>& r : backButtons)
      if (UiButton* b = r.get(); usable(b)) {
        b->click();
        break;
      }
}

void MenuNavigator::onGuiPass() {
  UiButton* f = focus_.get();
  if (!usable(f)) return;
  const float s = gui::layoutScale();
  Rect r = f->hitRect();
  const float pad = 3 * s;
  r = {r.x - pad, r.y - pad, r.width + 2 * pad, r.height + 2 * pad};
  gui::drawRoundedRect(r, 8 * s, Color(focusColor.r, focusColor.g, focusColor.b, 0.14f), focusColor);
  // A second, slightly larger outline makes the thin one readable on a bright sky.
  Rect r2{r.x - s, r.y - s, r.width + 2 * s, r.height + 2 * s};
  gui::drawRoundedRect(r2, 9 * s, Color(0, 0, 0, 0), focusColor);
}
