// 2D draw lists in screen pixels (origin top left, y down): the GUI layers fill them, the renderer
// draws them over the 3D scene in the order submitted.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"

namespace sf {

struct Vertex2D {
  float x, y;     // pixels, top-left origin
  float u, v;     // texture coordinates, (0,0) top left of the image
  uint32_t rgba;  // tint, 0xAABBGGRR (R in the low byte)
  uint32_t rim = 0;     // outlined text: the outline's colour, packed the same way
  float rimWidth = 0;   // outlined text: the outline's width in pixels
};

struct DrawCmd2D {
  Texture texture;  // null: plain colour
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool additive = false;
  bool alphaTexture = false;  // texture is a single-channel coverage mask in its red channel (font atlas)
  bool outlined = false;      // a font atlas whose green channel holds each glyph's outline field: the
                              // quads draw the glyph and its outline in one
};

struct DrawList2D {
  std::vector<Vertex2D> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawCmd2D> cmds;
  void clear() { vertices.clear(); indices.clear(); cmds.clear(); }
};

inline uint32_t packColor(Color c) {
  auto b = [](float f) { return uint32_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

/// Implemented by the renderer module; the GUI module submits its list each frame in endGui.
class Overlay2D {
 public:
  virtual ~Overlay2D() = default;
  virtual void submit2D(const DrawList2D& list) = 0;
  /// Drawable size in pixels.
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
};

}  // namespace sf
