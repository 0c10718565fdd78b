#include "game/content/PlaceSounds.h"

#include "game/state/GlobalEngine.h"
#include "game/state/MissionCatalogue.h"

using namespace sf;

namespace {
void swapClip(AudioSource* s, const std::string& name) {
  if (!s) return;
  AudioClip c = audio::findClip(name);
  if (!c) {
    log::warning("campaign.json: level \"" + sceneName() + "\": no sound named \"" + name + "\"; the scene's own plays");
    return;
  }
  if (c == s->clip) return;
  const bool wasPlaying = s->isPlaying();
  s->clip = c;
  if (wasPlaying) s->play();
}
}  // namespace

void PlaceSounds::onStart() {
  if (const int level = missions::levelIndexOfScene(sceneName()); level > 0) {
    swapClip(music.get(), missions::level(level).music);
    swapClip(ambience.get(), missions::level(level).ambience);
  }
  // The ambience is heard from everywhere, so moving the listener away (the sound switch) does not
  // silence it: it follows the switch here.
  if (AudioSource* a = ambience.get(); a && !GlobalEngine::soundEnable) a->stop();
}
