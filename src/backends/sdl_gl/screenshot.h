// Writing frames as PNG files, and where F12 screenshots go.
#pragma once

#include <filesystem>
#include <string>

#include "platform/assets.h"

namespace sf::shots {

/// Writes an RGBA image (rows top to bottom) as PNG; false with the reason in *error.
bool writePng(const std::filesystem::path& path, const Image& im, std::string* error);
/// The user's pictures folder: $XDG_PICTURES_DIR, the XDG user-dirs file, else ~/Pictures.
std::filesystem::path picturesDir();
/// "skyfang-YYYY-MM-DD_HH-MM-SS.png" for the local time now.
std::string timestampedName();

}  // namespace sf::shots
