// Writing frames as PNG files, and where F12 screenshots go.
#pragma once

#include <filesystem>
#include <string>

#include "platform/assets.h"

namespace sf::shots {

/// Writes an RGBA image (rows top to bottom) as PNG; false with the reason in *error.
bool writePng(const std::filesystem::path& path, const Image& im, std::string* error);
/// The user's pictures folder: $XDG_PICTURES_DIR, the XDG user-dirs file, else ~/Pictures (a
/// relative folder in either is ignored); empty when there is no home to put it in.
std::filesystem::path picturesDir();
/// Where the next F12 screenshot goes (a free name in the pictures folder), or empty with the reason
/// in *why.
std::filesystem::path nextShotPath(std::string* why);
/// "skyfang-YYYY-MM-DD_HH-MM-SS.png" for the local time now.
std::string timestampedName();

}  // namespace sf::shots
