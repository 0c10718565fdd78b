// The streamed music and ambiences: levels without clipping, a seamless loop join, and a stream that
// is the same each time it is opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/sound/sounds.h"
#include "content/sound/streams.h"

using namespace sf;

namespace {

struct Levels {
  double peak = 0, rms = 0, dc = 0, overKnee = 0, brightness = 0;
};
Levels measure(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  Levels l;
  double sum = 0, energy = 0, diff = 0;
  size_t over = 0;
  for (size_t i = from; i < to; ++i) {
    double x = s[i] / 32767.0;
    l.peak = std::max(l.peak, std::fabs(x));
    sum += x;
    energy += x * x;
    over += std::fabs(x) > 0.6;
    if (i > from) diff += std::pow(x - s[i - 1] / 32767.0, 2);
  }
  const double n = double(to - from);
  l.rms = std::sqrt(energy / n);
  l.dc = sum / n;
  l.overKnee = double(over) / n;
  l.brightness = std::sqrt(diff / energy);
  return l;
}

constexpr int kRate = sounds::kStreamRate;

TEST(Streams, EveryStreamIsAStreamedClipAtAComfortableLevel) {
  struct Case {
    const char* name;
    double seconds, minRms, maxRms;
  };
  // Music from its start; the ambiences long enough for their events (gulls, dogs, bells, calls).
  const Case cases[] = {{"music_menu", 8, 0.05, 0.25},  {"music_combat", 8, 0.05, 0.25}, {"music_night", 8, 0.03, 0.25},
                        {"music_desert", 8, 0.05, 0.25}, {"amb_sea", 15, 0.03, 0.15},    {"amb_desert", 15, 0.03, 0.2},
                        {"amb_city", 30, 0.02, 0.15},    {"amb_snow", 15, 0.03, 0.2},    {"amb_night", 15, 0.02, 0.15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioClip clip = sounds::make(c.name);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streamed());
    EXPECT_TRUE(clip->samples.empty()) << "a streamed clip holds no samples";
    EXPECT_EQ(clip->channels, 1);
    EXPECT_GT(clip->length(), 50.0f) << "a pass long enough not to grate";
    const auto s = sounds::renderStream(c.name, int(c.seconds * kRate));
    const Levels l = measure(s);
    EXPECT_LT(l.peak, 0.9);
    EXPECT_GT(l.peak, 0.2) << "too quiet";
    EXPECT_GE(l.rms, c.minRms);
    EXPECT_LE(l.rms, c.maxRms);
    EXPECT_LT(l.overKnee, 0.005) << "the limiter squashes the mix";
    EXPECT_LT(std::fabs(l.dc), 0.01);
    EXPECT_LT(l.brightness, 0.75) << "harsh";
    EXPECT_EQ(sounds::renderStream(c.name, kRate), std::vector<int16_t>(s.begin(), s.begin() + kRate)) << "not repeatable";
  }
  EXPECT_FALSE(sounds::make("music_kazoo"));
}

// Across the join the notes of the last bar ring on into the first; a few seconds later the second
// pass is the first again, sample for sample.
TEST(Streams, MusicLoopsSeamlessly) {
  for (const char* name : {"music_menu", "music_combat", "music_night", "music_desert"}) {
    SCOPED_TRACE(name);
    const int pass = sounds::make(name)->streamFrames;
    const int before = 6 * kRate;
    const auto across = sounds::renderStream(name, 2 * before, pass - before);
    const auto fresh = sounds::renderStream(name, before);
    std::vector<int> steps;
    for (size_t i = 1; i < across.size(); ++i) steps.push_back(std::abs(across[i] - across[i - 1]));
    const int atJoin = *std::max_element(steps.begin() + before - kRate / 20, steps.begin() + before + kRate / 20);
    std::sort(steps.begin(), steps.end());
    EXPECT_LE(atJoin, steps[steps.size() * 9995 / 10000]) << "a jump at the loop point";
    const Levels l = measure(across);
    EXPECT_LT(l.peak, 0.9);
    EXPECT_LT(l.overKnee, 0.005);
    int worst = 0;
    for (int i = 5 * kRate; i < before; ++i) worst = std::max(worst, std::abs(across[size_t(before + i)] - fresh[size_t(i)]));
    EXPECT_LE(worst, 2) << "the second pass differs from the first";
  }
}

}  // namespace
