/*
 * Hits set images to half-opaque grey through light(), and onFrame() drains their alpha until none
 * is left.
 */
#include "game/player/HittedGUI.h"

#include "platform/random.h"
#include "platform/render.h"

using namespace sf;

namespace {
constexpr float kGrey = 0.5f;
constexpr float kLitAlpha = 0.5f;
constexpr float kFadePerSecond = 0.2f;
}  // namespace

// Indices past the list and empty references are ignored, so the callers need no checks of their
// own.
void HittedGUI::light(size_t i) {
  if (i >= HittedImages.size()) return;
  UiImage* img = HittedImages[i].get();
  if (!img) return;
  if (!render::quality().screenFlash)
    for (const Ref<UiImage>& edge : ScreenEdgeImages)
      if (edge.get() == img) return;
  img->color = Color(kGrey, kGrey, kGrey, kLitAlpha);
}

void HittedGUI::HittedMissile() {
  for (size_t i = 0; i < HittedImages.size(); ++i) light(i);
}

void HittedGUI::HittedBullet() {
  for (int k = 0; k < 2; ++k) light(size_t(sf::random().range(0, 5)));
}

void HittedGUI::onFrame() {
  const float dt = time::delta();
  // From 0.5 at 0.2 per second a flash lasts 2.5 s; a new hit restarts it at 0.5.
  for (const Ref<UiImage>& r : HittedImages)
    if (UiImage* img = r.get(); img && img->color.a > 0)
      img->color = Color(kGrey, kGrey, kGrey, img->color.a - kFadePerSecond * dt);
}
