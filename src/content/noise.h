// Small deterministic noise functions for procedural content (no global state, same output everywhere).
#pragma once

#include <cstdint>

namespace sf::content {

/// Integer hash to [0, 1).
float hash01(int32_t x, int32_t y, uint32_t seed);
/// Smooth value noise in [0, 1]; `period` > 0 makes it tile with that many cells.
float valueNoise2(float x, float y, uint32_t seed, int period = 0);
float valueNoise3(float x, float y, float z, uint32_t seed);
/// Fractal sum of `octaves` value-noise layers in [0, 1]; tiles when period > 0 (period doubles per octave).
float fbm2(float x, float y, uint32_t seed, int octaves, int period = 0);

}  // namespace sf::content
