// The music and the ambience of a mission, chosen by its scene: the rig's two sources name default
// clips, and this swaps in the place's own before the first frame.
#pragma once

#include <string_view>

#include "platform/audio.h"
#include "platform/engine.h"

class PlaceSounds : public sf::Component {
 public:
  sf::Ref<sf::AudioSource> music;     // the scene's music source
  sf::Ref<sf::AudioSource> ambience;  // a 2D source for the sound of the place

  struct Choice {
    const char* scene;
    const char* music;
    const char* ambience;
  };
  /// The music and ambience clip names of a scene; null when the scene has none of its own.
  static const Choice* forScene(std::string_view scene);

  void onStart() override;
};
