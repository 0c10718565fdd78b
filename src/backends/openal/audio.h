// Registration of the audio component types (AudioSource, AudioListener).
#pragma once

namespace sf {
class TypeRegistry;
void registerAudioTypes(TypeRegistry& r);
}  // namespace sf
