// The game's sounds, synthesised in code: mono 44.1 kHz clips made on first use.
//   rotor_loop    helicopter rotor, seamless loop
//   gun_shot      one shot of the gun (played at each shot)
//   gun_burst     a three-round burst
//   rocket_launch rocket leaving its pod
//   missile       guided missile's longer rush
//   explosion     boom with a rumbling, crackling tail
//   hit           a round striking metal
//   click         user-interface click
//   alarm         two-tone warning, seamless loop
//   dry_click     an empty weapon's trigger
//   jet_loop      a jet's roar, seamless loop
// The music and the ambiences are streamed clips (content/sound/streams.h).
#pragma once

#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace sf::sounds {

/// The names above.
const std::vector<const char*>& names();
/// Makes the clip of that name (a streamed one for the names of streams.h), or null when there is none.
AudioClip make(std::string_view name);
/// Registers make() as a clip provider, so scenes can name these clips.
void registerProvider();

}  // namespace sf::sounds
