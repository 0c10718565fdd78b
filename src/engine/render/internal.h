// Shared between the render components' implementation files; not for game code.
#pragma once

#include <string_view>

namespace sf {
/// Bit of a particle setting in ParticleSystem's record of what data set (-1: not a setting).
int particleSettingBit(std::string_view name);
}  // namespace sf
