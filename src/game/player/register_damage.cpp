// The damage overlay with its images and its methods by name.
#include "game/player/register_damage.h"

#include "game/player/HittedGUI.h"

using namespace sf;

void registerPlayerDamageTypes(TypeRegistry& r) {
  r.add<HittedGUI>("HittedGUI")
      .field("HittedImages", &HittedGUI::HittedImages)
      .field("ScreenEdgeImages", &HittedGUI::ScreenEdgeImages)
      .method("HittedMissile", &HittedGUI::HittedMissile)
      .method("HittedBullet", &HittedGUI::HittedBullet);
}
