// Small painting helpers for the images the game draws in code (HUD, menus).
#pragma once

#include <algorithm>
#include <functional>

#include "platform/assets.h"

namespace paint {

/// Anti-aliased coverage from a signed distance in pixels (negative inside).
inline float cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

/// Paints every pixel of `im` (its size as set) from a colour per pixel centre, and bumps its version.
void fill(sf::Image& im, const std::function<sf::Color(float, float)>& px);
/// Makes a w x h texture from a colour per pixel centre and hands it to the asset store.
sf::Texture texture(const char* name, int w, int h, const std::function<sf::Color(float, float)>& px);

}  // namespace paint
