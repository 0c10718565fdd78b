/*
 * Ties the HUD components to the names and saved fields that scenes use; types without settings
 * are registered by name alone.
 */
#include "game/ui/register_hud.h"

#include "game/ui/FramesPerSecond.h"
#include "game/ui/GuiScale.h"
#include "game/ui/HudSize.h"
#include "game/ui/RadarSystem.h"
#include "game/ui/exitMission.h"
#include "game/ui/pause.h"
#include "platform/types.h"

using namespace sf;

void registerHudTypes(TypeRegistry& r) {
  // These fields are the radar's saved settings; a member missing from the chain keeps its C++
  // default when a scene loads.
  r.add<RadarSystem>("RadarSystem")
      .field("Size", &RadarSystem::Size)
      .field("Distance", &RadarSystem::Distance)
      .field("Alpha", &RadarSystem::Alpha)
      .field("Navtexture", &RadarSystem::Navtexture)
      .field("EnemyTag", &RadarSystem::EnemyTag)
      .field("NavCompass", &RadarSystem::NavCompass)
      .field("NavBG", &RadarSystem::NavBG)
      .field("PositionOffset", &RadarSystem::PositionOffset)
      .field("Scale", &RadarSystem::Scale)
      .field("PositionAlignment", &RadarSystem::PositionAlignment)
      .field("MapRotation", &RadarSystem::MapRotation)
      .field("Player", &RadarSystem::Player)
      .field("Show", &RadarSystem::Show)
      .field("ColorMult", &RadarSystem::ColorMult)
      .field("KeepAbove", &RadarSystem::KeepAbove);
  // The word `class` is needed because the POSIX function pause() can hide the type's name; before
  // `::` functions are ignored, so the member pointers do without it.
  r.add<class pause>("pause").field("pausepanel", &pause::pausepanel).field("disableGUIs", &pause::disableGUIs);
  r.add<exitMission>("exitMission").field("disableGUIs", &exitMission::disableGUIs);
  r.add<GuiScale>("GuiScale");
  r.add<HudSize>("HudSize");
  r.add<FramesPerSecond>("FramesPerSecond");
}
