// The built-in procedural content: call once at start-up (and in tests) before scenes load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.h"

namespace sf {
class ContentCache;
struct CacheNote;
}

namespace sf::content {

/// Registers every built-in mesh and texture in the asset registries (idempotent: re-registers).
/// With a cache the textures are read from it, or made and stored in it; what went wrong with the
/// cache (one line each, naming the file) is added to *notes, for the caller to log: this may run
/// on another thread.
void registerBuiltinContent(const ContentCache* cache = nullptr, std::vector<CacheNote>* notes = nullptr);

/// The textures as one cache payload, and back; decode gives false for a payload that is not one.
std::vector<uint8_t> encodeTextures(const std::vector<Image>& images);
bool decodeTextures(const std::vector<uint8_t>& payload, std::vector<Image>& images);

}  // namespace sf::content
