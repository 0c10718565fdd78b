// Hash-based value noise: cheap, smooth enough for textures and terrain, and bit-for-bit repeatable.
#include "content/noise.h"

#include <cmath>

namespace sf::content {
namespace {

// Hashes lattice corners to repeatable values, then blends them with eased weights into 2D noise,
// which the 3D version samples once per z slice and the fractal sum once per octave.
uint32_t mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

float smooth(float t) { return t * t * (3 - 2 * t); }

// The remainder keeps the sign of v, so negatives are shifted up: with period 4, -1 becomes 3.
int wrap(int v, int period) {
  if (period <= 0) return v;
  v %= period;
  return v < 0 ? v + period : v;
}

}  // namespace

float hash01(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = mix(uint32_t(x) * 0x9E3779B1U ^ mix(uint32_t(y) * 0x85EBCA77U ^ mix(seed + 0x632BE5ABU)));
  // A float holds 24 bits exactly, so the largest hash cannot round up to 1.
  return float(h >> 8) * (1.0f / 16777216.0f);
}

float valueNoise2(float x, float y, uint32_t seed, int period) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  float tx = smooth(x - fx), ty = smooth(y - fy);
  // Wrapping both corners joins the edges: with period 4, cell 3 blends toward corner 0.
  int x0 = wrap(ix, period), x1 = wrap(ix + 1, period), y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
  float a = hash01(x0, y0, seed), b = hash01(x1, y0, seed), c = hash01(x0, y1, seed), d = hash01(x1, y1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float valueNoise3(float x, float y, float z, uint32_t seed) {
  float fz = std::floor(z);
  int iz = int(fz);
  float tz = smooth(z - fz);
  float a = valueNoise2(x, y, seed + uint32_t(iz) * 131U);
  float b = valueNoise2(x, y, seed + uint32_t(iz + 1) * 131U);
  return a + (b - a) * tz;
}

float fbm2(float x, float y, uint32_t seed, int octaves, int period) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += valueNoise2(x, y, seed + uint32_t(o) * 1013U, period) * amp;
    norm += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    // Doubles with x and y, so each octave repeats over the same input distance.
    if (period > 0) period *= 2;
  }
  // Three octaves weigh 0.875 in total; `octaves` must be at least 1, since zero gives 0/0.
  return sum / norm;
}

}  // namespace sf::content
