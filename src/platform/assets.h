// Shared assets: images (textures) kept as CPU pixels and named in a registry, so data files,
// the renderer, the GUI and headless tests all speak of the same texture. The renderer uploads
// an image to the GPU on first use and again whenever its version changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"

namespace sf {

struct Image {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
  uint32_t version = 0;       // bump after changing pixels
  bool filterNearest = false;
  bool repeat = true;
  bool keepPixels = true;     // false: nothing reads the pixels back, so the renderer lets go of them once uploaded
};
using Texture = std::shared_ptr<Image>;  // null: none

namespace assets {
/// Registers (or replaces) a texture under its name.
void addTexture(Texture t);
/// A registered texture by name; also loads "<data>/textures/<name>.png" on first use. Null when absent.
Texture findTexture(std::string_view name);
/// Forgets every registered texture (tests).
void clearTextures();
}  // namespace assets

/// Textures are written by name; an unknown name is an error.
template <>
struct Codec<Texture> {
  static void read(Texture& v, const Json& j, const CodecContext&);
  static void write(const Texture& v, Json& j, const CodecContext&);
};

}  // namespace sf
