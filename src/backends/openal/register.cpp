// Audio component types and their saved fields and methods.
#include "backends/openal/audio.h"
#include "platform/audio.h"
#include "platform/types.h"

namespace sf {

// Ties string names to member pointers of the audio components in the caller's registry, one
// chained add per type; the strings stand apart from the C++ identifiers, so renaming a member
// leaves its registered name unchanged.
void registerAudioTypes(TypeRegistry& r) {
  // Mute is bound twice: writing through the field's member pointer does not run setMute.
  r.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("playOnCreate", &AudioSource::playOnCreate)
      .field("spatial", &AudioSource::spatial)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("music", &AudioSource::music)
      .method("play", &AudioSource::play)
      .method("pause", &AudioSource::pause)
      .method("unPause", &AudioSource::unPause)
      .method("stop", &AudioSource::stop)
      .method("setMute", &AudioSource::setMute);
  // This volume is separate from the source's, as names belong to the type whose add began the
  // chain.
  r.add<AudioListener>("AudioListener").field("volume", &AudioListener::volume);
}

}  // namespace sf
