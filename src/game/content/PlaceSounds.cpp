#include "game/content/PlaceSounds.h"

#include "game/state/GlobalEngine.h"

using namespace sf;

namespace {
// Open sea and islands: driving music, waves and gulls; the desert and the city: hand drums and a
// Phrygian tune over wind (the city adds dogs and a distant call); snow: a cold wind under the
// driving track, or under the tense one for the glacier's convoy hunt; the night ocean: the tense,
// sparse track over a swell and a buoy's bell.
constexpr PlaceSounds::Choice kPlaces[] = {
    {"Sea", "music_combat", "amb_sea"},          {"Desert", "music_desert", "amb_desert"},
    {"ArabianCity", "music_desert", "amb_city"}, {"Snow", "music_combat", "amb_snow"},
    {"DarkOcean", "music_night", "amb_night"},   {"Sea 1", "music_combat", "amb_sea"},
    {"Desert 1", "music_desert", "amb_desert"},  {"Sea 2", "music_combat", "amb_sea"},
    {"Snow 1", "music_night", "amb_snow"},       {"DarkOcean 1", "music_night", "amb_night"},
};

void swapClip(AudioSource* s, const char* name) {
  if (!s) return;
  AudioClip c = audio::findClip(name);
  if (!c || c == s->clip) return;
  const bool wasPlaying = s->isPlaying();
  s->clip = c;
  if (wasPlaying) s->play();
}
}  // namespace

const PlaceSounds::Choice* PlaceSounds::forScene(std::string_view scene) {
  for (const Choice& c : kPlaces)
    if (scene == c.scene) return &c;
  return nullptr;
}

void PlaceSounds::onStart() {
  if (const Choice* c = forScene(sceneName())) {
    swapClip(music.get(), c->music);
    swapClip(ambience.get(), c->ambience);
  }
  // The ambience is heard from everywhere, so moving the listener away (the sound switch) does not
  // silence it: it follows the switch here.
  if (AudioSource* a = ambience.get(); a && !GlobalEngine::soundEnable) a->stop();
}
