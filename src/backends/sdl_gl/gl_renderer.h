// The OpenGL 3.3 renderer: per frame, the gather describes the scene (frame.h, no GL), the scene
// passes draw it (through a smaller target scaled up when the quality asks), the overlay draws the
// 2D lists over it. Needs a current GL context; knows nothing of SDL.
#pragma once

#include "backends/sdl_gl/gl_api.h"

#include <cstdint>
#include <vector>

#include "backends/sdl_gl/frame.h"
#include "backends/sdl_gl/gl_overlay.h"
#include "backends/sdl_gl/gl_passes.h"
#include "backends/sdl_gl/gl_resources.h"
#include "backends/sdl_gl/gl_util.h"
#include "platform/assets.h"
#include "platform/draw2d.h"

namespace sf::gl {

class Renderer {
 public:
  Renderer() = default;
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Builds programs and buffers; false (after logging) when the context cannot do it.
  bool init();
  /// Draws the current scene into the default framebuffer of the given size (through a smaller
  /// target scaled up to it when the quality's resolution is below 1).
  void drawScene(int width, int height);
  /// Draws 2D lists over what is there (origin top left, pixels).
  void drawOverlay(const std::vector<DrawList2D>& lists, int width, int height);
  /// Reads the bound framebuffer back as an image (rows top to bottom).
  Image readPixels(int width, int height) const;
  const FrameStats& stats() const { return stats_; }
  /// Drops GPU copies of meshes and textures whose CPU side is gone.
  void collectGarbage() { resources_.collectGarbage(); }

 private:
  void drawSceneAt(int width, int height);
  /// The reduced-resolution target, made or resized to w x h; false when the driver refuses it.
  bool sceneTarget(int w, int h);

  // Destroyed in reverse: the overlay and the passes before the resources they draw with.
  Resources resources_;
  ScenePasses passes_;
  Overlay overlay_;
  Frame frame_;
  FrameStats stats_;
  uint64_t frameCount_ = 0;
  GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;  // colour: a texture, depth: a renderbuffer
  Program upscale_;
  int sceneW_ = 0, sceneH_ = 0;
  bool sceneFailed_ = false;  // the driver refused the target once: full size from then on
};

}  // namespace sf::gl
