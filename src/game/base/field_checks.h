// The range checks of the base's fields as they are read from data: a value out of range throws,
// and the scene loader reports it on one line naming the file, the object and the field.
#pragma once

#include <cmath>
#include <sstream>
#include <string>

#include "platform/codec.h"

namespace base_checks {

inline std::string shown(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

inline void requireAbove0(float v) {
  if (!(v > 0) || !std::isfinite(v)) throw sf::CodecError("must be above 0, got " + shown(v));
}

inline void requireShare(float v) {
  if (!(v >= 0 && v <= 1)) throw sf::CodecError("must lie in 0..1, got " + shown(v));
}

}  // namespace base_checks
