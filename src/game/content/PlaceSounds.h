// The music and the ambience of a mission, chosen by its scene in the campaign: the rig's two
// sources name default clips, and this swaps in the place's own before the first frame.
#pragma once

#include "platform/audio.h"
#include "platform/engine.h"

class PlaceSounds : public sf::Component {
 public:
  sf::Ref<sf::AudioSource> music;     // the scene's music source
  sf::Ref<sf::AudioSource> ambience;  // a 2D source for the sound of the place

  void onStart() override;
};
