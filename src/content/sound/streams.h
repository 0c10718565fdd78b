// The long sounds, made while they play: the music tracks and the ambience of each place. They are
// streamed clips (mono, 22.05 kHz), so none of them is held in memory as a whole.
//   music_menu     the menus' theme: calm, D minor, 92 beats a minute
//   music_combat   driving, E minor, 140
//   music_night    tense and sparse, C minor, 84
//   music_desert   D Phrygian dominant with hand drums, 112
//   music_loop     the combat track under its older name
//   amb_sea        waves on a shore, gulls
//   amb_desert     wind over dunes, gusts of sand
//   amb_city       a warm wind, distant dogs, a distant call from a tower
//   amb_snow       a cold whistling wind
//   amb_night      a dark swell and a buoy's bell
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace sf::sounds {

constexpr int kStreamRate = 22050;

/// The names above.
const std::vector<const char*>& streamNames();
/// A streamed clip of that name, or null when there is none.
AudioClip makeStreamed(std::string_view name);
/// `frames` frames of a stream as a player would hear them, from its start or, for music, from
/// silence at `startFrame` of the pass (tests and measuring).
std::vector<int16_t> renderStream(std::string_view name, int frames, int64_t startFrame = 0);

namespace detail {
std::unique_ptr<ClipStream> openMusic(std::string_view name, int* passFrames, int64_t startFrame = 0);
std::unique_ptr<ClipStream> openAmbience(std::string_view name, int* passFrames);
// The mixes' last stage: untouched below 0.6, then bent smoothly toward (never reaching) 0.9.
inline float limit(float x) {
  float a = x < 0 ? -x : x;
  if (a <= 0.6f) return x;
  float y = 0.6f + 0.3f * std::tanh((a - 0.6f) / 0.3f);
  return x < 0 ? -y : y;
}
inline int16_t toPcm(float x) { return int16_t(std::lround(limit(x) * 32767.0f)); }
}  // namespace detail

}  // namespace sf::sounds
