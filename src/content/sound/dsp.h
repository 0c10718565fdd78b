// Small building blocks of the synthesised sounds: noise, filters, oscillator tables.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sf::sounds::dsp {

constexpr float kPi = 3.14159265358979f;

inline float midiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

struct Noise {
  uint32_t s;
  explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t bits() {  // xorshift32
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float next() { return float(bits()) / 2147483648.0f - 1.0f; }  // uniform in [-1, 1)
  float unit() { return float(bits() >> 8) / 16777216.0f; }       // uniform in [0, 1)
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
  int below(int n) { return int(bits() % uint32_t(n)); }
};

struct LowPass {
  float a = 1, y = 0;
  void set(float hz, float rate) { a = 1.0f - std::exp(-2.0f * kPi * hz / rate); }
  float run(float x) { return y += a * (x - y); }
};

// State-variable filter (trapezoidal): stable while its cutoff moves every sample.
// Its coefficients are worked out again only when the cutoff moves by more than a fraction of a
// percent, which spares a tangent per sample for the sounds whose filters hold still or glide.
struct Svf {
  float ic1 = 0, ic2 = 0;
  float hz_ = -1, q_ = -1, a1 = 0, a2 = 0, a3 = 0;
  // Band-pass and low-pass outputs of one step.
  void run(float x, float hz, float q, float rate, float& band, float& low) {
    if (q != q_ || std::fabs(hz - hz_) > 0.002f * hz_) {
      float g = std::tan(kPi * std::min(hz, 0.45f * rate) / rate), k = 1.0f / q;
      a1 = 1.0f / (1.0f + g * (g + k));
      a2 = g * a1;
      a3 = g * a2;
      hz_ = hz;
      q_ = q;
    }
    float v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    band = v1;
    low = v2;
  }
  float band(float x, float hz, float q, float rate) {
    float b, l;
    run(x, hz, q, rate, b, l);
    return b;
  }
  float low(float x, float hz, float q, float rate) {
    float b, l;
    run(x, hz, q, rate, b, l);
    return l;
  }
};

// One cycle of a waveform, read by phase in [0, 1) with linear interpolation.
struct Table {
  std::vector<float> t;
  template <class F>
  explicit Table(F harmonic, int count, int size = 2048) : t(size_t(size)) {
    for (size_t i = 0; i < t.size(); ++i) {
      float p = 2 * kPi * float(i) / float(t.size()), v = 0;
      for (int h = 1; h <= count; ++h) v += harmonic(h) * std::sin(float(h) * p);
      t[i] = v;
    }
  }
  float at(float phase01) const {
    float x = phase01 * float(t.size());
    size_t i = size_t(x) % t.size();
    float f = x - std::floor(x);
    return t[i] + (t[(i + 1) % t.size()] - t[i]) * f;
  }
};

}  // namespace sf::sounds::dsp
