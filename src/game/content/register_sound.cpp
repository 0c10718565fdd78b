/*
 * Registers PlaceSounds alone, under the same name and fields that registerContentTypes uses.
 */
#include "game/content/register_sound.h"

#include "game/content/PlaceSounds.h"
#include "platform/types.h"

using namespace sf;

void registerSoundTypes(TypeRegistry& r) {
  r.add<PlaceSounds>("PlaceSounds").field("music", &PlaceSounds::music).field("ambience", &PlaceSounds::ambience);
}
