// The master bus's limiter: a look-ahead peak limiter on interleaved stereo floats, so a loud
// moment (a salvo, explosions stacked up) is turned down smoothly instead of clipped.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace sf {

class Limiter {
 public:
  /// `ceiling` is the highest output magnitude (linear, -1 dBFS by default); the gain starts
  /// falling `lookahead` seconds before a peak and recovers over about `release` seconds.
  explicit Limiter(int rate, float ceiling = 0.891f, float lookahead = 0.002f, float release = 0.15f)
      : ceiling_(ceiling), delay_(std::max(1, int(std::lround(lookahead * float(rate))))) {
    attack_ = 1.0f - std::exp(-4.0f / float(delay_));  // most of the way down within the look-ahead
    release_ = 1.0f - std::exp(-1.0f / (release * float(rate)));
    ring_.assign(size_t(delay_) * 2, 0.0f);
  }

  /// Limits `frames` stereo frames in place; the output lags the input by the look-ahead.
  void run(float* lr, int frames) {
    for (int i = 0; i < frames; ++i, ++at_) {
      const float l = lr[2 * i], r = lr[2 * i + 1];
      const float peak = std::max(std::fabs(l), std::fabs(r));
      const float need = peak > ceiling_ ? ceiling_ / peak : 1.0f;
      // The least gain any sample in the look-ahead needs: a queue of rising needs.
      while (!needs_.empty() && needs_.back().second >= need) needs_.pop_back();
      needs_.emplace_back(at_, need);
      while (needs_.front().first < at_ - delay_) needs_.pop_front();
      const float target = needs_.front().second;
      gain_ += (target - gain_) * (target < gain_ ? attack_ : release_);
      const size_t slot = size_t(at_ % delay_) * 2;
      const float dl = ring_[slot], dr = ring_[slot + 1];
      ring_[slot] = l;
      ring_[slot + 1] = r;
      // The smoothed gain may lag a sudden peak a little: never past the ceiling.
      lr[2 * i] = std::clamp(dl * gain_, -ceiling_, ceiling_);
      lr[2 * i + 1] = std::clamp(dr * gain_, -ceiling_, ceiling_);
      if (gain_ < 0.999f) ++limitedFrames_;
    }
  }
  /// Frames that left with the gain turned down (dumps, tests).
  int64_t limitedFrames() const { return limitedFrames_; }
  float gain() const { return gain_; }

 private:
  float ceiling_;
  int delay_;
  float attack_ = 1, release_ = 0;
  float gain_ = 1;
  int64_t at_ = 0, limitedFrames_ = 0;
  std::vector<float> ring_;
  std::deque<std::pair<int64_t, float>> needs_;
};

}  // namespace sf
