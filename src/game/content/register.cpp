/*
 * Registers two component types by name; PlaceSounds also binds its music and ambience fields,
 * LevelPictures binds none.
 */
#include "game/content/register.h"

#include "game/content/PlaceSounds.h"
#include "game/content/level_pictures.h"
#include "platform/types.h"

using namespace sf;

void registerContentTypes(TypeRegistry& r) {
  r.add<PlaceSounds>("PlaceSounds").field("music", &PlaceSounds::music).field("ambience", &PlaceSounds::ambience);
  r.add<LevelPictures>("LevelPictures");
}
