// Whole-number arithmetic of the scripted set: results truncated toward zero, kept in int range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace scripted {

/// `v` truncated toward zero; values beyond the int range stop at its ends, NaN gives `fallback`.
inline int32_t truncToInt(double v, int32_t fallback) {
  if (std::isnan(v)) return fallback;
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return int32_t(std::trunc(v));
}

}  // namespace scripted
